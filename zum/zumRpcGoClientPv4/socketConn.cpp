#include "socketConn.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <span>

#include "zumFile/uniqueFd.h"

namespace zumRpcGoClientPv4 {
namespace detail {

std::string ErrnoText(int err) {
    // glibc says "No route to host"; callers look for "unreachable".
    if (err == EHOSTUNREACH) return "host is unreachable";
    char buf[256];
    std::string text = strerror_r(err, buf, sizeof buf);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
    return text;
}

zumErr::Err SplitHostPort(std::string_view address, HostPort& out) {
    auto fail = [&](const char* why) {
        return zumErr::Error("address " + std::string(address) + ": " + why);
    };
    size_t colon = address.rfind(':');
    if (colon == std::string_view::npos) return fail("missing port in address");
    std::string_view host;
    if (!address.empty() && address[0] == '[') {
        size_t close = address.find(']');
        if (close == std::string_view::npos) return fail("missing ']' in address");
        if (close + 1 != colon) {
            return fail(close + 1 == address.size() ? "missing port in address"
                                                    : "unexpected ']' in address");
        }
        host = address.substr(1, close - 1);
    } else {
        host = address.substr(0, colon);
        if (host.find(':') != std::string_view::npos) return fail("too many colons in address");
        if (host.find_first_of("[]") != std::string_view::npos) {
            return fail("unexpected '[' in address");
        }
    }
    out.host = std::string(host);
    out.port = std::string(address.substr(colon + 1));
    return std::nullopt;
}

std::string JoinHostPort(std::string_view host, std::string_view port) {
    if (host.find(':') != std::string_view::npos) {
        return "[" + std::string(host) + "]:" + std::string(port);
    }
    return std::string(host) + ":" + std::string(port);
}

std::string LookupErrorText(std::string_view host, int gaiErr) {
    std::string why;
    if (gaiErr == EAI_NONAME || gaiErr == EAI_NODATA) {
        why = "no such host";
    } else if (gaiErr == EAI_SYSTEM) {
        why = ErrnoText(errno);
    } else {
        why = gai_strerror(gaiErr);
        if (!why.empty() && why[0] >= 'A' && why[0] <= 'Z') why[0] = char(why[0] - 'A' + 'a');
    }
    return "lookup " + std::string(host) + ": " + why;
}

namespace {

// A port as getaddrinfo reads a decimal one, when it is one of 1 to 5 digits
// up to 65535; other texts (signs, blanks, service names, larger numbers,
// which getaddrinfo reads in ways of its own) are left to it.
bool ParseDecimalPort(std::string_view text, uint16_t& port) {
    if (text.empty() || text.size() > 5) return false;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + uint32_t(c - '0');
    }
    if (value > 65535) return false;
    port = uint16_t(value);
    return true;
}

}  // namespace

bool ParseNumericDialAddress(const HostPort& hp, int socktype, DialAddress& out) {
    uint16_t port = 0;
    if (hp.host.empty() || !ParseDecimalPort(hp.port, port)) return false;
    if (socktype != SOCK_STREAM && socktype != SOCK_DGRAM) return false;
    DialAddress a;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&a.addr);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&a.addr);
    std::string host;
    if (inet_pton(AF_INET, hp.host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        a.addrLen = sizeof(sockaddr_in);
        a.family = AF_INET;
        // inet_pton takes four decimal numbers without leading zeros only,
        // which is how the address is written back.
        host = hp.host;
    } else if (inet_pton(AF_INET6, hp.host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        a.addrLen = sizeof(sockaddr_in6);
        a.family = AF_INET6;
        char text[INET6_ADDRSTRLEN] = "";
        if (!inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text)) return false;
        host = text;
    } else {
        return false;
    }
    a.socktype = socktype;
    a.protocol = socktype == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP;
    a.remote = JoinHostPort(host, std::to_string(port));
    out = std::move(a);
    return true;
}

namespace {

struct AddrInfoDeleter {
    void operator()(addrinfo* ai) const { freeaddrinfo(ai); }
};

}  // namespace

zumErr::Err ResolveDialAddresses(const HostPort& hp, int socktype, std::vector<DialAddress>& out) {
    out.clear();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = socktype;
    addrinfo* found = nullptr;
    int gai =
        getaddrinfo(hp.host.empty() ? nullptr : hp.host.c_str(), hp.port.c_str(), &hints, &found);
    if (gai != 0) return zumErr::Error(LookupErrorText(hp.host, gai));
    std::unique_ptr<addrinfo, AddrInfoDeleter> list(found);
    for (addrinfo* ai = list.get(); ai; ai = ai->ai_next) {
        DialAddress a;
        if (ai->ai_addrlen > sizeof a.addr) continue;
        std::memcpy(&a.addr, ai->ai_addr, ai->ai_addrlen);
        a.addrLen = ai->ai_addrlen;
        a.family = ai->ai_family;
        a.socktype = ai->ai_socktype;
        a.protocol = ai->ai_protocol;
        char hostBuf[NI_MAXHOST] = "", portBuf[NI_MAXSERV] = "";
        getnameinfo(ai->ai_addr, ai->ai_addrlen, hostBuf, sizeof hostBuf, portBuf, sizeof portBuf,
                    NI_NUMERICHOST | NI_NUMERICSERV);
        a.remote = JoinHostPort(hostBuf, portBuf);
        out.push_back(std::move(a));
    }
    return std::nullopt;
}

namespace {

using zumFile::UniqueFd;

// Milliseconds for poll(): -1 without a deadline, rounded up so that a wait
// never ends just before the deadline.
int PollTimeout(const Deadline& deadline) {
    if (!deadline) return -1;
    auto left = *deadline - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms > 60'000 ? 60'000 : int(ms);
}

bool Expired(const Deadline& deadline) {
    return deadline && Clock::now() >= *deadline;
}

// Each read and write is tried at once and waits in poll() only when the
// socket would block. Close from another thread shuts the socket down, which
// wakes such a wait; the descriptor itself is closed once no operation uses it.
class SocketConn final : public NetConn {
  public:
    SocketConn(UniqueFd fd, std::string network, std::string remote)
        : fd_(std::move(fd)),
          udp_(network == "udp"),
          network_(std::move(network)),
          remote_(std::move(remote)) {}

    zumCryptoEncryptV3::IoResult Read(std::span<char> buf) override {
        Op op(*this);
        if (!op.ok) return {0, closedFailure("read")};
        if (aheadPos_ < aheadEnd_) return {takeAhead(buf), std::nullopt};
        // A datagram must land whole in the caller's buffer.
        bool viaAhead = !udp_ && !buf.empty() && buf.size() < ahead_.size();
        std::span<char> into = viaAhead ? std::span<char>(ahead_) : buf;
        // Right after a request the answer is rarely there yet: waiting first
        // spares a read that would only say so. A present answer (or a close)
        // ends the wait at once; its outcome is left to the loop below.
        if (!udp_ && answerAwaited_.exchange(false, std::memory_order_relaxed)) {
            pollfd pfd = {fd_.Get(), POLLIN, 0};
            ::poll(&pfd, 1, PollTimeout(currentDeadline()));
        }
        while (true) {
            ssize_t n = ::recv(fd_.Get(), into.data(), into.size(), 0);
            if (n > 0 && viaAhead) {
                aheadPos_ = 0;
                aheadEnd_ = size_t(n);
                return {takeAhead(buf), std::nullopt};
            }
            if (n > 0) return {size_t(n), std::nullopt};
            if (n == 0) {
                // The end a Close in between caused is no answer from the peer.
                if (isClosed()) return {0, closedFailure("read")};
                // An empty datagram is a message; an empty stream read is its end.
                if (udp_ || buf.empty()) return {};
                return {0, zumCryptoEncryptV3::EofError()};
            }
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                return {0, isClosed() ? closedFailure("read") : failure("read", ErrnoText(errno))};
            }
            if (zumErr::Err err = wait(POLLIN, "read")) return {0, err};
        }
    }

    zumCryptoEncryptV3::IoResult Write(std::string_view data) override {
        Op op(*this);
        if (!op.ok) return {0, closedFailure("write")};
        size_t done = 0;
        while (true) {
            ssize_t n = ::send(fd_.Get(), data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n >= 0) {
                done += size_t(n);
                if (done == data.size() && !udp_)
                    answerAwaited_.store(true, std::memory_order_relaxed);
                if (done == data.size() || udp_) return {done, std::nullopt};
                continue;
            }
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                return {done,
                        isClosed() ? closedFailure("write") : failure("write", ErrnoText(errno))};
            }
            if (zumErr::Err err = wait(POLLOUT, "write")) return {done, err};
        }
    }

    zumErr::Err Close() override {
        std::lock_guard lock(mu_);
        if (closed_) return closedFailure("close");
        closed_ = true;
        if (busy_ == 0) {
            fd_.Reset();
        } else {
            // Wakes the operation in poll(); it closes the socket on its way out.
            ::shutdown(fd_.Get(), SHUT_RDWR);
        }
        return std::nullopt;
    }

    zumErr::Err SetDeadline(Deadline deadline) override {
        std::lock_guard lock(mu_);
        if (closed_) return failure("set", "use of closed network connection");
        deadline_ = deadline;
        return std::nullopt;
    }

  private:
    // Marks an operation in progress so that Close from another thread does
    // not close the socket under its feet (the number could be reused).
    struct Op {
        explicit Op(SocketConn& c) : conn(c) {
            std::lock_guard lock(conn.mu_);
            ok = !conn.closed_;
            if (ok) ++conn.busy_;
        }
        ~Op() {
            if (!ok) return;
            std::lock_guard lock(conn.mu_);
            if (--conn.busy_ == 0 && conn.closed_) conn.fd_.Reset();
        }
        SocketConn& conn;
        bool ok = false;
    };

    zumErr::Error failure(const char* op, const std::string& why) const {
        return zumErr::Error(std::string(op) + " " + network_ + " " + remote_ + ": " + why);
    }
    zumErr::Error closedFailure(const char* op) const {
        return failure(op, "use of closed network connection");
    }

    bool isClosed() {
        std::lock_guard lock(mu_);
        return closed_;
    }

    size_t takeAhead(std::span<char> buf) {
        size_t n = std::min(buf.size(), aheadEnd_ - aheadPos_);
        std::memcpy(buf.data(), ahead_.data() + aheadPos_, n);
        aheadPos_ += n;
        return n;
    }

    // Waits until the socket is ready for events, the deadline passes or the
    // connection is closed.
    Deadline currentDeadline() {
        std::lock_guard lock(mu_);
        return deadline_;
    }

    zumErr::Err wait(short events, const char* op) {
        Deadline deadline = currentDeadline();
        while (true) {
            if (Expired(deadline)) return failure(op, "i/o timeout");
            pollfd pfd = {fd_.Get(), events, 0};
            int r = ::poll(&pfd, 1, PollTimeout(deadline));
            if (r < 0 && errno != EINTR) return failure(op, ErrnoText(errno));
            if (r <= 0) continue;
            if (isClosed()) return closedFailure(op);
            return std::nullopt;
        }
    }

    // fd_ is used without the lock while busy_ > 0 and closed only under it
    // once busy_ is back to 0.
    UniqueFd fd_;
    const bool udp_;
    const std::string network_;
    const std::string remote_;
    // Short stream reads (the V3 header, the length prefix) are served from
    // one larger recv() into here; used by the reading thread only.
    std::array<char, 1024> ahead_;
    size_t aheadPos_ = 0;
    size_t aheadEnd_ = 0;
    // Set by a completed stream write, taken by the next read.
    std::atomic<bool> answerAwaited_{false};
    std::mutex mu_;  // guards closed_, busy_, deadline_, the release of the socket
    bool closed_ = false;
    int busy_ = 0;
    Deadline deadline_;
};

// Connects one socket; gives the errno, ETIMEDOUT when the deadline passed
// first, or ECANCELED once wakeFd (when given) became readable.
int ConnectBefore(int fd, const sockaddr* addr, socklen_t len, const Deadline& deadline,
                  int wakeFd) {
    if (::connect(fd, addr, len) == 0) return 0;
    if (errno != EINPROGRESS && errno != EINTR) return errno;
    // A nearby peer (loopback above all) has mostly answered the handshake by
    // now: asking again gives the outcome in one call instead of a poll and a
    // SO_ERROR read. With a wake pipe the poll comes first, so that a cancel
    // still wins over a connection made meanwhile.
    if (wakeFd < 0) {
        if (::connect(fd, addr, len) == 0 || errno == EISCONN) return 0;
        if (errno != EALREADY && errno != EINPROGRESS && errno != EINTR) return errno;
    }
    while (true) {
        if (Expired(deadline)) return ETIMEDOUT;
        pollfd pfd[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
        int r = ::poll(pfd, wakeFd >= 0 ? 2 : 1, PollTimeout(deadline));
        if (r < 0 && errno != EINTR) return errno;
        if (r <= 0) continue;
        if (wakeFd >= 0 && pfd[1].revents != 0) return ECANCELED;
        int soErr = 0;
        socklen_t soLen = sizeof soErr;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErr, &soLen) != 0) return errno;
        return soErr;
    }
}

// A pipe that becomes readable once raised; shared with the close hook that
// raises it, so either may be the last to let go.
class WakePipe {
  public:
    WakePipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
        read_ = UniqueFd(fds[0]);
        write_ = UniqueFd(fds[1]);
    }
    int ReadFd() const { return read_.Get(); }
    void Raise() {
        if (write_.Get() < 0) return;
        [[maybe_unused]] ssize_t n = ::write(write_.Get(), "x", 1);
    }

  private:
    UniqueFd read_;
    UniqueFd write_;
};

DialResult DialWaking(const std::string& network, const std::string& address, Deadline deadline,
                      int wakeFd) {
    std::string prefix = "dial " + network;
    if (network != "tcp" && network != "udp") {
        return {nullptr, zumErr::Error(prefix + ": unknown network " + network)};
    }
    HostPort hp;
    if (zumErr::Err err = SplitHostPort(address, hp)) {
        return {nullptr, zumErr::Error(prefix + " " + address + ": " + err->Text())};
    }
    // A literal address (the usual case: server keys carry the node's IP)
    // needs no resolver; anything else is looked up.
    const int socktype = network == "tcp" ? SOCK_STREAM : SOCK_DGRAM;
    DialAddress numeric;
    std::vector<DialAddress> resolved;
    std::span<const DialAddress> targets;
    if (ParseNumericDialAddress(hp, socktype, numeric)) {
        targets = std::span<const DialAddress>(&numeric, 1);
    } else {
        if (zumErr::Err err = ResolveDialAddresses(hp, socktype, resolved)) {
            return {nullptr, zumErr::Error(prefix + ": " + err->Text())};
        }
        targets = resolved;
    }

    // Each address in the resolver's order; the first failure is the one reported.
    zumErr::Err firstErr;
    for (const DialAddress& target : targets) {
        const std::string& remote = target.remote;
        UniqueFd fd(::socket(target.family, target.socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                             target.protocol));
        int err = fd.Get() < 0
                      ? errno
                      : ConnectBefore(fd.Get(), reinterpret_cast<const sockaddr*>(&target.addr),
                                      target.addrLen, deadline, wakeFd);
        if (err == ETIMEDOUT && Expired(deadline)) {
            return {nullptr, zumErr::Error(prefix + " " + remote + ": i/o timeout")};
        }
        if (err == ECANCELED) {
            return {nullptr, zumErr::Error(prefix + " " + remote + ": " + ErrnoText(err), err)};
        }
        if (err != 0) {
            if (!firstErr) {
                firstErr =
                    zumErr::Error(prefix + " " + remote + ": connect: " + ErrnoText(err), err);
            }
            continue;
        }
        return {std::make_shared<SocketConn>(std::move(fd), network, remote), std::nullopt};
    }
    if (!firstErr) firstErr = zumErr::Error(prefix + " " + address + ": no suitable address");
    return {nullptr, firstErr};
}

}  // namespace
}  // namespace detail

DialResult Dial(const std::string& network, const std::string& address, Deadline deadline) {
    return detail::DialWaking(network, address, deadline, -1);
}

DialResult DialUntilClosed(const std::string& network, const std::string& address,
                           Deadline deadline, ClientContext& abandon) {
    auto wake = std::make_shared<detail::WakePipe>();
    // Runs at once when the context is closed already.
    abandon.AddCloseHook([wake] { wake->Raise(); });
    return detail::DialWaking(network, address, deadline, wake->ReadFd());
}

}  // namespace zumRpcGoClientPv4
