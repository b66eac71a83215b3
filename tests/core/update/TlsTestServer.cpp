/*
 * A background thread takes connections from one process-wide loopback listener and serves them
 * one after another over TLS. For each it records the request head, then sends the fixed answer or
 * stalls. The destructor writes to a pipe that both waiting places poll, which ends the thread.
 */
#include "TlsTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <stdexcept>

namespace {

constexpr size_t kMaxHead = 16 * 1024;

// Port 0 lets the kernel pick a free port, and getsockname then reads back which one it was.
struct Listener {
    int fd = -1;
    int port = 0;
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            ::listen(fd, 16) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            throw std::runtime_error("test listener on 127.0.0.1");
        }
        port = ntohs(addr.sin_port);
    }
};

// The listener outlives each server, so the port stays the same for the whole process.
const Listener& SharedListener() {
    static const Listener listener;
    return listener;
}

// True when fd became readable (data or the peer closed), false when stopped.
bool WaitReadableOrStop(int fd, int stopFd) {
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        // The stop pipe is looked at first, so a stop wins even when fd is readable too.
        if (n < 0 || fds[1].revents) return false;
        return true;
    }
}

}  // namespace

int SharedListenerFd() {
    return SharedListener().fd;
}
int SharedListenerPort() {
    return SharedListener().port;
}

std::string HttpAnswer(int status, const std::string& contentType, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " Test\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

TlsTestServer::TlsTestServer(const KeyAndCert& identity, std::string answer, Mode mode)
    : ctx_(SSL_CTX_new(TLS_server_method())), answer_(std::move(answer)), mode_(mode) {
    if (!ctx_ || SSL_CTX_use_certificate(ctx_.get(), identity.cert.get()) != 1 ||
        SSL_CTX_use_PrivateKey(ctx_.get(), identity.key.get()) != 1 ||
        ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        throw std::runtime_error("test TLS server setup");
    }
    // Started last, because Run uses the context and the pipe at once.
    thread_ = std::thread([this] { Run(); });
}

TlsTestServer::~TlsTestServer() {
    char stop = 1;
    (void)!::write(stopPipe_[1], &stop, 1);
    // The stop byte is never read, so the pipe stays readable: it ends a stalled Serve and then
    // the loop in Run as well. The pipe may be closed only after the join, since the thread polls
    // it until then.
    thread_.join();
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

std::string TlsTestServer::LastRequestHead() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastRequestHead_;
}

void TlsTestServer::Run() {
    const int listenFd = SharedListenerFd();
    while (WaitReadableOrStop(listenFd, stopPipe_[0])) {
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Bounds every blocking read and write of a misbehaving client.
        timeval limit{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        Serve(fd);
        ::close(fd);
    }
}

void TlsTestServer::Serve(int fd) {
    // Freeing the SSL object does not close fd, because SSL_set_fd leaves ownership with the
    // caller. Run closes it after every return from here.
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(ctx_.get()), SSL_free);
    SSL_set_fd(ssl.get(), fd);
    if (SSL_accept(ssl.get()) != 1) return;  // e.g. the client refused the certificate

    std::string head;
    char buf[4096];
    size_t end;
    // The head may arrive in several reads, so the blank line is searched for in all the text so
    // far. Without one, reading stops once kMaxHead is reached.
    while ((end = head.find("\r\n\r\n")) == std::string::npos && head.size() < kMaxHead) {
        int n = SSL_read(ssl.get(), buf, sizeof buf);
        if (n <= 0) return;
        head.append(buf, size_t(n));
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stored before the answer goes out, so a client that has its answer can already find its
        // request here.
        lastRequestHead_ = head.substr(0, end);
    }
    if (mode_ == Mode::Stall) {
        WaitReadableOrStop(fd, stopPipe_[0]);
        return;
    }
    size_t sent = 0;
    while (sent < answer_.size()) {
        int n = SSL_write(ssl.get(), answer_.data() + sent, int(answer_.size() - sent));
        if (n <= 0) return;  // the client stopped reading
        sent += size_t(n);
    }
    // Sends the TLS close notice, which lets the client tell a finished answer from a cut
    // connection.
    SSL_shutdown(ssl.get());
}
