/*
 * Binds a TCP and a UDP socket to one shared port, and gives connections waits that end at a
 * deadline or when the simulator stops. StopSignal's pipe is polled beside the connection, so one
 * Raise() ends waits in other threads. DeadlineConn tries recv() or send() first and calls wait()
 * only on EAGAIN, where the deadline, the stop and beforeWait come in; its descriptor must
 * therefore be non-blocking. Its read-ahead buffer has no lock and belongs to the serving thread.
 */
#include "simSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace watchdogSim::detail {
namespace {

// Rounds up, so that 0.3 ms left gives 1 and not a 0 that would make poll() spin until the time
// came. Longer waits are cut to 60000 ms, so callers check the clock again after a time-out.
int MsUntil(Clock::time_point t) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(t - Clock::now()).count();
    if (left <= 0) return 0;
    return left > 60'000 ? 60'000 : int(left);
}

// Reads errno, so call it directly after the failed call, before anything else can change it.
zumErr::Error Sys(const std::string& what) {
    return zumErr::SysError(what, errno);
}

// A literal IPv4 or IPv6 address (no brackets) with a port.
bool MakeAddress(const std::string& address, uint16_t port, sockaddr_storage& ss, socklen_t& len) {
    ss = {};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&ss);
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        len = sizeof(sockaddr_in);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&ss);
    if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        len = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

// Fills out only once both sockets are bound, so a failed attempt leaves it as it was.
zumErr::Err BindOnce(const sockaddr_storage& addr, socklen_t len, BoundSockets& out) {
    UniqueFd tcp(::socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (tcp.Get() < 0) return Sys("socket");
    int one = 1;
    ::setsockopt(tcp.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(tcp.Get(), reinterpret_cast<const sockaddr*>(&addr), len) != 0) {
        return Sys("bind tcp");
    }
    if (::listen(tcp.Get(), 64) != 0) return Sys("listen");
    // Accepts are not deferred to the requests' arrival at first: see
    // acceptDeferral.h.
    sockaddr_storage bound{};
    socklen_t boundLen = sizeof bound;
    if (::getsockname(tcp.Get(), reinterpret_cast<sockaddr*>(&bound), &boundLen) != 0) {
        return Sys("getsockname");
    }
    UniqueFd udp(::socket(addr.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (udp.Get() < 0) return Sys("socket");
    // bound holds the port the kernel gave the TCP socket, so with port 0 UDP asks for that same
    // number instead of getting another.
    if (::bind(udp.Get(), reinterpret_cast<const sockaddr*>(&bound), boundLen) != 0) {
        return Sys("bind udp");
    }
    out.port = bound.ss_family == AF_INET
                   ? ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port)
                   : ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
    out.tcp = std::move(tcp);
    out.udp = std::move(udp);
    return std::nullopt;
}

}  // namespace

StopSignal::StopSignal() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw Sys("pipe2");
    readFd_ = UniqueFd(fds[0]);
    writeFd_ = UniqueFd(fds[1]);
}

void StopSignal::Raise() {
    // Set before the byte is written, so a thread woken by the pipe finds Raised() true;
    // WaitPeerClose relies on that.
    raised_ = true;
    char b = 1;
    // Never read back, so one byte keeps it readable for every waiter.
    [[maybe_unused]] ssize_t n = ::write(writeFd_.Get(), &b, 1);
}

bool StopSignal::Raised() const {
    return raised_;
}

bool StopSignal::WaitFor(std::chrono::milliseconds d) const {
    Clock::time_point until = Clock::now() + d;
    while (true) {
        pollfd pfd = {readFd_.Get(), POLLIN, 0};
        int r = ::poll(&pfd, 1, MsUntil(until));
        if (r > 0) return true;
        // A signal or the 60 s cap can end poll() early, so the clock decides: a 90 s sleep polls
        // for 60 s, then for the remaining 30.
        if (r == 0 && Clock::now() >= until) return false;
    }
}

zumErr::Err BindTcpAndUdp(const std::string& address, uint16_t port, BoundSockets& out) {
    sockaddr_storage addr;
    socklen_t len = 0;
    if (!MakeAddress(address, port, addr, len)) {
        return zumErr::Error("not a literal IP address: " + address);
    }
    // A free TCP number may be taken for UDP; a few tries find one free for both.
    int tries = port == 0 ? 20 : 1;
    zumErr::Err err;
    for (int i = 0; i < tries; ++i) {
        err = BindOnce(addr, len, out);
        if (!err) return std::nullopt;
    }
    return err;
}

Ready WaitReadable(int fd, const StopSignal& stop, int timeoutMs) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop.Fd(), POLLIN, 0}};
    int r = ::poll(fds, 2, timeoutMs);
    if (r <= 0) return Ready::No;
    // Looked at before fd, so a stop wins when both are ready.
    if (fds[1].revents) return Ready::Stopped;
    return Ready::Yes;
}

DeadlineConn::DeadlineConn(UniqueFd fd, const StopSignal& stop, Clock::time_point deadline,
                           std::function<void()> beforeWait)
    : fd_(std::move(fd)), stop_(stop), beforeWait_(std::move(beforeWait)), deadline_(deadline) {}

zumCryptoEncryptV3::IoResult DeadlineConn::Read(std::span<char> buf) {
    if (aheadPos_ < aheadEnd_) {
        size_t n = std::min(buf.size(), aheadEnd_ - aheadPos_);
        std::memcpy(buf.data(), ahead_.data() + aheadPos_, n);
        aheadPos_ += n;
        return {n, std::nullopt};
    }
    // A read smaller than 1024 bytes takes in whatever has come, up to that size: asked for 2
    // bytes with 100 there, it returns 2 and keeps 98 for later reads, which then need no system
    // call. Larger reads go straight into buf.
    bool viaAhead = !buf.empty() && buf.size() < ahead_.size();
    std::span<char> into = viaAhead ? std::span<char>(ahead_) : buf;
    while (true) {
        ssize_t n = ::recv(fd_.Get(), into.data(), into.size(), 0);
        if (n > 0 && viaAhead) {
            aheadPos_ = 0;
            aheadEnd_ = size_t(n);
            return Read(buf);
        }
        if (n > 0) return {size_t(n), std::nullopt};
        // recv() also returns 0 for an empty buf, which must not pass for the peer's end.
        if (n == 0)
            return {0, buf.empty() ? std::nullopt : zumErr::Err(zumCryptoEncryptV3::EofError())};
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return {0, Sys("read")};
        if (zumErr::Err err = wait(POLLIN)) return {0, err};
    }
}

zumCryptoEncryptV3::IoResult DeadlineConn::Write(std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE, which by
        // default ends the process.
        ssize_t n = ::send(fd_.Get(), data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n >= 0) {
            done += size_t(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return {done, Sys("write")};
        if (zumErr::Err err = wait(POLLOUT)) return {done, err};
    }
    return {done, std::nullopt};
}

zumErr::Err DeadlineConn::Close() {
    if (fd_.Get() >= 0) ::shutdown(fd_.Get(), SHUT_RDWR);
    return std::nullopt;
}

void DeadlineConn::WaitPeerClose(Clock::time_point until) {
    if (beforeWait_) beforeWait_();
    char sink[512];
    while (Clock::now() < until) {
        if (WaitReadable(fd_.Get(), stop_, MsUntil(until)) != Ready::Yes) {
            if (stop_.Raised()) return;
            continue;
        }
        ssize_t n = ::recv(fd_.Get(), sink, sizeof sink, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return;
    }
}

zumErr::Err DeadlineConn::wait(short events) {
    waited_ = true;
    if (beforeWait_) beforeWait_();
    while (true) {
        if (Clock::now() >= deadline_) return zumErr::Error("i/o timeout");
        pollfd fds[2] = {{fd_.Get(), events, 0}, {stop_.Fd(), POLLIN, 0}};
        int r = ::poll(fds, 2, MsUntil(deadline_));
        if (r < 0 && errno != EINTR) return Sys("poll");
        // Interrupted, or the 60 s cap ran out: go round and check the deadline again.
        if (r <= 0) continue;
        if (fds[1].revents) return zumErr::Error("simulator stopped");
        // Errors and hang-ups set revents too; the caller's next recv() or send() reports them.
        if (fds[0].revents) return std::nullopt;
    }
}

}  // namespace watchdogSim::detail
