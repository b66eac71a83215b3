// Tiny Pv4 peers for the client tests: a TCP server that takes one request
// per connection and answers through a test-supplied responder, and a UDP
// server that answers one datagram per request. Every wait is bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/RawDeflate.h"
#include "zumCryptoEncryptV3/zumCryptoEncryptV3.h"

namespace testsupport {

using zumCryptoEncryptV3::Conn;
using zumCryptoEncryptV3::IoResult;
using zumCryptoEncryptV3::Psk32;

// Upper limit for Gate::Wait, so a test that forgets to open its gate goes on after ten seconds
// instead of hanging.
constexpr auto kBoundedWait = std::chrono::seconds(10);

// Inflates in a single call into a buffer of 1 MiB. Output larger than that, and input that is cut
// short or damaged, does not reach Z_STREAM_END and throws.
inline std::string RawInflate(std::string_view in) {
    z_stream z{};
    // Negative window bits select raw deflate, without zlib header or checksum, with the largest
    // window of 2^15 bytes.
    if (inflateInit2(&z, -15) != Z_OK) throw std::runtime_error("inflateInit2");
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    int rc = inflate(&z, Z_FINISH);
    // The size is taken and the zlib state released before the result is checked, so the throw
    // below leaks nothing.
    out.resize(z.total_out);
    inflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("raw inflate failed");
    return out;
}

// Lowest byte first, the order TcpServer::serve reads: 300 is 0x012C and gives 2C 01 00 00. The
// braces build the string from characters, so zero bytes are kept.
inline std::string LengthPrefix(uint32_t n) {
    return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
}

// An answer as the server sends it after its stream header: length + envelope.
inline std::string Answer(uint8_t status, std::string_view rest, bool compress = false) {
    // With status 0 and rest "ok", uncompressed, the frame is 00 6F 6B and the envelope 00 00 6F
    // 6B, so the prefix is 04 00 00 00. The prefix counts the flag byte and, when compressed, the
    // deflated size.
    std::string frame = std::string(1, char(status)) + std::string(rest);
    // The zero flag is built with a count, because a "\0" literal would add an empty string and no
    // byte.
    std::string envelope = compress ? "\x01" + RawDeflate(frame, 6) : std::string(1, '\0') + frame;
    return LengthPrefix(uint32_t(envelope.size())) + envelope;
}

struct ReceivedRequest {
    uint8_t flag = 0;
    // Size as received, with the flag byte and before inflating, so a test can see whether
    // compression made the request smaller.
    size_t envelopeSize = 0;
    std::string apiName;
    std::string body;
};

// Takes the envelope without its length prefix. Only flag 1 means compressed; with any other value
// the rest is used as it is.
inline ReceivedRequest ParseEnvelope(std::string_view envelope) {
    ReceivedRequest r;
    r.envelopeSize = envelope.size();
    if (envelope.empty()) throw std::runtime_error("empty envelope");
    r.flag = uint8_t(envelope[0]);
    std::string frame =
        r.flag == 1 ? RawInflate(envelope.substr(1)) : std::string(envelope.substr(1));
    // One byte of length, the name, then the body: 03 "Foo" "xy" gives the name Foo and the body
    // xy. An empty frame makes at(0) throw, and a length beyond the frame makes the body's substr
    // throw.
    size_t nameLen = uint8_t(frame.at(0));
    r.apiName = frame.substr(1, nameLen);
    r.body = frame.substr(1 + nameLen);
    return r;
}

// A blocking socket; Close shuts it down so that a blocked peer call wakes.
class FdConn : public Conn {
  public:
    // Takes over the descriptor and closes it in the destructor. A send or receive that waits
    // longer than ten seconds fails, which turns a stuck peer into an error.
    explicit FdConn(int fd) : fd_(fd) {
        timeval tv{10, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    ~FdConn() override { ::close(fd_); }
    // May return fewer bytes than asked for; callers that need an exact count use ReadFull. A
    // receive of 0 bytes is the peer's orderly end and gets its own error, distinct from a
    // failure.
    IoResult Read(std::span<char> buf) override {
        ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
        if (n < 0) return {0, zumErr::Error("test server recv failed")};
        if (n == 0) return {0, zumCryptoEncryptV3::EofError()};
        return {size_t(n), std::nullopt};
    }
    IoResult Write(std::string_view data) override {
        size_t done = 0;
        while (done < data.size()) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a closed
            // peer an error here; without it SIGPIPE would end the test program.
            ssize_t n = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return {done, zumErr::Error("test server send failed")};
            done += size_t(n);
        }
        return {done, std::nullopt};
    }
    // Leaves the descriptor open until destruction. Closing it here could let its number be reused
    // while another thread is still blocked on it.
    zumErr::Err Close() override {
        ::shutdown(fd_, SHUT_RDWR);
        return std::nullopt;
    }

  private:
    int fd_;
};

// Lets a responder hold its connection open until the test is done with it.
class Gate {
  public:
    // Stays open for good: later waits return at once.
    void Open() {
        std::lock_guard lock(mu_);
        open_ = true;
        cv_.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mu_);
        // The predicate covers an Open that came before the wait as well as spurious wake-ups. A
        // timeout is not reported to the caller.
        cv_.wait_for(lock, kBoundedWait, [&] { return open_; });
    }

  private:
    std::mutex mu_;  // guards open_
    std::condition_variable cv_;
    bool open_ = false;
};

// Returns a descriptor the caller must close, or -1. ip has to be a numeric address of the given
// family. With port 0 the system picks a free port, which PortOf then reads, so servers running
// side by side do not collide.
inline int BoundSocket(int family, int type, const char* ip, uint16_t port = 0) {
    int fd = ::socket(family, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_storage ss{};
    socklen_t len;
    if (family == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(&ss);
        a->sin_family = AF_INET;
        a->sin_port = htons(port);
        inet_pton(AF_INET, ip, &a->sin_addr);
        len = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(port);
        inet_pton(AF_INET6, ip, &a->sin6_addr);
        len = sizeof *a;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline uint16_t PortOf(int fd) {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
    return ntohs(ss.ss_family == AF_INET ? reinterpret_cast<sockaddr_in*>(&ss)->sin_port
                                         : reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
}

inline std::string AddrOf(const char* ip, uint16_t port) {
    // IPv6 addresses need brackets to keep their colons apart from the port: "::1" and 443 give
    // "[::1]:443".
    std::string host = std::strchr(ip, ':') ? "[" + std::string(ip) + "]" : std::string(ip);
    return host + ":" + std::to_string(port);
}

// Serves Pv4 over TCP until destroyed: reads one request per connection with
// the server key, then lets the responder answer. The responder gets the
// encrypted stream and the raw connection (to answer with another key or
// with raw bytes).
class TcpServer {
  public:
    using Responder = std::function<void(Conn& stream, std::shared_ptr<Conn> raw,
                                         const ReceivedRequest& request)>;

    TcpServer(const Psk32& key, Responder responder, const char* ip = "127.0.0.1")
        : block_(zumCryptoEncryptV3::GetAesBlockFrom32Psk(key)), responder_(std::move(responder)) {
        listenFd_ = BoundSocket(std::strchr(ip, ':') ? AF_INET6 : AF_INET, SOCK_STREAM, ip);
        if (listenFd_ < 0 || ::listen(listenFd_, 16) != 0) throw std::runtime_error("listen");
        addr_ = AddrOf(ip, PortOf(listenFd_));
        // Started last, once the socket listens and the address is set. Clients can therefore
        // connect as soon as the constructor returns, even before the thread first polls.
        thread_ = std::thread([this] { run(); });
    }
    ~TcpServer() {
        // The thread sees the flag within about 20 ms when idle, but a running responder has to
        // finish first, so open any Gate it waits on. The socket is closed only after the join, as
        // the thread polls it.
        stop_ = true;
        thread_.join();
        ::close(listenFd_);
    }
    const std::string& Addr() const { return addr_; }
    std::vector<ReceivedRequest> Requests() {
        std::lock_guard lock(mu_);
        return requests_;
    }
    // Counts accepted connections, including those that ended before a whole request arrived; it
    // can exceed the number of Requests().
    int Connections() const { return connections_; }

  private:
    void run() {
        while (!stop_) {
            pollfd pfd{listenFd_, POLLIN, 0};
            // The short timeout lets the loop look at stop_ regularly. Connections are served one
            // after another; further ones wait in the listen queue.
            if (::poll(&pfd, 1, 20) <= 0) continue;
            int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++connections_;
            serve(std::make_shared<FdConn>(fd));
        }
    }
    void serve(std::shared_ptr<Conn> raw) {
        auto stream = zumCryptoEncryptV3::PoolGetSymmetryConnWithBlock(raw, block_);
        char prefix[4];
        if (zumCryptoEncryptV3::ReadFull(*stream, prefix)) return;
        // Each char goes through uint8_t first: where char is signed, a byte such as 0x80 would
        // otherwise spread its sign over the higher bits.
        uint32_t n = uint32_t(uint8_t(prefix[0])) | uint32_t(uint8_t(prefix[1])) << 8 |
                     uint32_t(uint8_t(prefix[2])) << 16 | uint32_t(uint8_t(prefix[3])) << 24;
        std::string envelope(n, '\0');
        if (zumCryptoEncryptV3::ReadFull(*stream, envelope)) return;
        ReceivedRequest request = ParseEnvelope(envelope);
        {
            std::lock_guard lock(mu_);
            // Recorded before the responder runs, so a test that has received its answer finds the
            // request in the list. The lock is released first, so Requests() works while a
            // responder waits.
            requests_.push_back(request);
        }
        responder_(*stream, raw, request);
        zumCryptoEncryptV3::PoolPutSymmetryConnAndClose(std::move(stream));
    }

    std::shared_ptr<const zumCryptoEncryptV3::AesBlock> block_;
    Responder responder_;
    int listenFd_ = -1;
    std::string addr_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::mutex mu_;  // guards requests_
    std::vector<ReceivedRequest> requests_;
    std::thread thread_;
};

// Answers datagrams until destroyed; the responder gives the raw datagram to
// send back (empty: no answer).
class UdpServer {
  public:
    struct Datagram {
        // Size of the datagram as received, still encrypted; at most 4096, the size of the receive
        // buffer.
        size_t size = 0;
        std::string plain;  // empty when it did not decrypt
    };
    using Responder = std::function<std::string(const Datagram& got)>;

    // Listens on IPv4 loopback only, on a port the system picks; the thread starts once the
    // address is known.
    UdpServer(const Psk32& key, Responder responder) : key_(key), responder_(std::move(responder)) {
        fd_ = BoundSocket(AF_INET, SOCK_DGRAM, "127.0.0.1");
        if (fd_ < 0) throw std::runtime_error("udp bind");
        addr_ = AddrOf("127.0.0.1", PortOf(fd_));
        thread_ = std::thread([this] { run(); });
    }
    ~UdpServer() {
        // Same order as in TcpServer: flag, join, then close, since the thread uses the socket
        // until it ends.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    const std::string& Addr() const { return addr_; }
    std::vector<Datagram> Received() {
        std::lock_guard lock(mu_);
        return received_;
    }

  private:
    void run() {
        while (!stop_) {
            pollfd pfd{fd_, POLLIN, 0};
            if (::poll(&pfd, 1, 20) <= 0) continue;
            char buf[4096];
            sockaddr_storage from{};
            socklen_t fromLen = sizeof from;
            ssize_t n =
                ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n < 0) continue;
            Datagram d;
            d.size = size_t(n);
            if (zumCryptoEncryptV3::DecryptV3(key_, std::string_view(buf, size_t(n)), d.plain)) {
                // Drops whatever a failed decryption may have left. The datagram is still recorded
                // and still given to the responder, so tests can also answer or count unreadable
                // ones.
                d.plain.clear();
            }
            {
                std::lock_guard lock(mu_);
                received_.push_back(d);
            }
            // Runs without the lock and after recording. The result is sent as it is, so a
            // responder that wants an encrypted answer has to encrypt it itself.
            std::string answer = responder_(d);
            if (!answer.empty()) {
                ::sendto(fd_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from),
                         fromLen);
            }
        }
    }

    Psk32 key_;
    Responder responder_;
    int fd_ = -1;
    std::string addr_;
    std::atomic<bool> stop_{false};
    std::mutex mu_;  // guards received_
    std::vector<Datagram> received_;
    std::thread thread_;
};

}  // namespace testsupport
