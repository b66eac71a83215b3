/*
 * Runs a TLS server on one background thread for tests. A constructor gets a listening socket;
 * Start then loads the certificate and key, opens the stop pipe, reads the port and only then
 * starts the thread. That thread takes one connection at a time, reads one request head, picks a
 * route under the mutex and writes the answer outside it. Test threads share the routes, the
 * request counts and the last head with it through that mutex. The destructor writes to the stop
 * pipe and joins the thread before it closes the descriptors the thread polls.
 */
#include "support/HttpsTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace {

constexpr size_t kMaxHead = 16 * 1024;

// A listening socket on 127.0.0.1 and a port the system picked.
int ListenOnLoopback() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // addr{} left sin_port at 0, which asks the kernel for a free port; PortOf reads back which
    // one it chose.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd, 16) != 0) {
        throw std::runtime_error("test listener on 127.0.0.1");
    }
    return fd;
}

int PortOf(int listenFd) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        throw std::runtime_error("test listener's port");
    }
    return ntohs(addr.sin_port);
}

// True when fd became readable (data or the peer closed), false when stopped.
bool WaitReadableOrStop(int fd, int stopFd) {
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        // With no timeout, only an event or an error ends the wait. If both descriptors are ready
        // at once, the stop wins.
        return n > 0 && !fds[1].revents;
    }
}

}  // namespace

std::string HttpAnswer(int status, const std::string& contentType, const std::string& body,
                       const std::string& extraHeaders) {
    return "HTTP/1.1 " + std::to_string(status) + " Test\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders +
           "Connection: close\r\n\r\n" + body;
}

int SharedListenerFd() {
    // Set up once, even when several threads call first, and not closed by the servers that borrow
    // it.
    static const int fd = ListenOnLoopback();
    return fd;
}

int SharedListenerPort() {
    return PortOf(SharedListenerFd());
}

HttpsTestServer::HttpsTestServer(const KeyAndCert& identity)
    : listenFd_(ListenOnLoopback()), ownsListener_(true) {
    Start(identity);
}

HttpsTestServer::HttpsTestServer(const KeyAndCert& identity, int listenFd) : listenFd_(listenFd) {
    Start(identity);
}

void HttpsTestServer::Start(const KeyAndCert& identity) {
    ctx_.reset(SSL_CTX_new(TLS_server_method()));
    if (!ctx_ || SSL_CTX_use_certificate(ctx_.get(), identity.cert.get()) != 1 ||
        SSL_CTX_use_PrivateKey(ctx_.get(), identity.key.get()) != 1 ||
        ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        // No destructor runs after a constructor throws, so an owned listener is closed here; a
        // borrowed one stays open.
        if (ownsListener_) ::close(listenFd_);
        throw std::runtime_error("test HTTPS server setup");
    }
    port_ = PortOf(listenFd_);
    // Started last, because the thread uses ctx_, listenFd_ and stopPipe_ without the lock.
    thread_ = std::thread([this] { Run(); });
}

HttpsTestServer::~HttpsTestServer() {
    // The byte is never read out, so the pipe stays readable: it ends the wait on a stalled route
    // in Serve and then the one in Run as well.
    const char stop = 1;
    (void)!::write(stopPipe_[1], &stop, 1);
    thread_.join();
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
    if (ownsListener_) ::close(listenFd_);
}

void HttpsTestServer::SetRoute(const std::string& targetPrefix, std::string answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[targetPrefix] = Route{std::move(answer), false};
}

void HttpsTestServer::StallRoute(const std::string& targetPrefix) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[targetPrefix] = Route{"", true};
}

int HttpsTestServer::RequestCount(const std::string& targetPrefix) const {
    std::lock_guard<std::mutex> lock(mutex_);
    int count = 0;
    // After two requests for /a and one for /ab, the prefix /a gives 3 and /ab gives 1.
    for (const auto& [target, n] : targets_)
        if (target.starts_with(targetPrefix)) count += n;
    return count;
}

std::string HttpsTestServer::LastRequestHead() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastRequestHead_;
}

void HttpsTestServer::Run() {
    while (WaitReadableOrStop(listenFd_, stopPipe_[0])) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Bounds every blocking read and write of a misbehaving client.
        timeval limit{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        Serve(fd);
        ::close(fd);
    }
}

HttpsTestServer::Route HttpsTestServer::Match(const std::string& target) const {
    Route route{HttpAnswer(404, "text/plain", "not found")};
    size_t best = 0;
    for (const auto& [prefix, candidate] : routes_) {
        // With >= an empty prefix can still replace the 404, as its size 0 equals the starting
        // best. For the target /a/b, the route /a/b (4) beats /a (2).
        if (target.starts_with(prefix) && prefix.size() >= best) {
            best = prefix.size();
            route = candidate;
        }
    }
    return route;
}

void HttpsTestServer::Serve(int fd) {
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(ctx_.get()), SSL_free);
    SSL_set_fd(ssl.get(), fd);
    if (SSL_accept(ssl.get()) != 1) return;  // e.g. the client refused the certificate

    std::string head;
    char buf[4096];
    size_t end;
    while ((end = head.find("\r\n\r\n")) == std::string::npos && head.size() < kMaxHead) {
        const int n = SSL_read(ssl.get(), buf, sizeof buf);
        if (n <= 0) return;
        head.append(buf, size_t(n));
    }
    // "GET <target> HTTP/1.1"
    const size_t start = head.find(' ') + 1;
    // In "GET /x HTTP/1.1" start is 4 and the next space is at 6, so the target is the 2
    // characters /x.
    const std::string target = head.substr(start, head.find(' ', start) - start);
    Route route;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lastRequestHead_ = head.substr(0, end);
        ++targets_[target];
        // Match returns a copy, so the answer can be sent without the lock while a test changes
        // the routes.
        route = Match(target);
    }
    if (route.stall) {
        WaitReadableOrStop(fd, stopPipe_[0]);
        return;
    }
    size_t sent = 0;
    while (sent < route.answer.size()) {
        const int n =
            SSL_write(ssl.get(), route.answer.data() + sent, int(route.answer.size() - sent));
        if (n <= 0) return;  // the client stopped reading
        sent += size_t(n);
    }
    SSL_shutdown(ssl.get());
}
