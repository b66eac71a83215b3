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

// True when fd became readable, false when stopped.
bool WaitReadableOrStop(int fd, int stopFd) {
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR) continue;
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

HttpsTestServer::HttpsTestServer(const KeyAndCert& identity)
    : ctx_(SSL_CTX_new(TLS_server_method())) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (!ctx_ || SSL_CTX_use_certificate(ctx_.get(), identity.cert.get()) != 1 ||
        SSL_CTX_use_PrivateKey(ctx_.get(), identity.key.get()) != 1 || listenFd_ < 0 ||
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        throw std::runtime_error("test HTTPS server setup");
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Run(); });
}

HttpsTestServer::~HttpsTestServer() {
    const char stop = 1;
    (void)!::write(stopPipe_[1], &stop, 1);
    thread_.join();
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
    ::close(listenFd_);
}

void HttpsTestServer::SetRoute(const std::string& targetPrefix, std::string answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[targetPrefix] = std::move(answer);
}

int HttpsTestServer::RequestCount(const std::string& targetPrefix) const {
    std::lock_guard<std::mutex> lock(mutex_);
    int count = 0;
    for (const auto& [target, n] : targets_)
        if (target.starts_with(targetPrefix)) count += n;
    return count;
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

void HttpsTestServer::Serve(int fd) {
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(ctx_.get()), SSL_free);
    SSL_set_fd(ssl.get(), fd);
    if (SSL_accept(ssl.get()) != 1) return;

    std::string head;
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxHead) {
        const int n = SSL_read(ssl.get(), buf, sizeof buf);
        if (n <= 0) return;
        head.append(buf, size_t(n));
    }
    // "GET <target> HTTP/1.1"
    const size_t start = head.find(' ') + 1;
    const std::string target = head.substr(start, head.find(' ', start) - start);
    std::string answer = HttpAnswer(404, "text/plain", "not found");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++targets_[target];
        size_t best = 0;
        for (const auto& [prefix, routeAnswer] : routes_) {
            if (target.starts_with(prefix) && prefix.size() >= best) {
                best = prefix.size();
                answer = routeAnswer;
            }
        }
    }
    size_t sent = 0;
    while (sent < answer.size()) {
        const int n = SSL_write(ssl.get(), answer.data() + sent, int(answer.size() - sent));
        if (n <= 0) return;  // the client stopped reading
        sent += size_t(n);
    }
    SSL_shutdown(ssl.get());
}
