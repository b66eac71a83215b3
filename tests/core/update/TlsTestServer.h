// A one-connection-at-a-time HTTPS server on 127.0.0.1 for the update check:
// it presents the given certificate, reads one request head and either sends
// a fixed answer or holds the connection open until it is stopped.
#pragma once

#include <openssl/ssl.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "support/TestPki.h"

// The loopback listener shared by every server in this process, bound on first use.
int SharedListenerFd();
int SharedListenerPort();

// "HTTP/1.1 <status>" with the body and Connection: close.
std::string HttpAnswer(int status, const std::string& contentType, const std::string& body);

// curl words a passed deadline "timed out", or "timeout" when it hits during the handshake.
inline bool MentionsTimeOut(const std::string& text) {
    return text.find("timed out") != std::string::npos || text.find("timeout") != std::string::npos;
}

class TlsTestServer {
  public:
    enum class Mode { Answer, Stall };

    TlsTestServer(const KeyAndCert& identity, std::string answer, Mode mode = Mode::Answer);
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    // Request line and headers of the last request read, without the blank line.
    std::string LastRequestHead() const;

  private:
    struct SslCtxFree {
        void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
    };

    void Run();
    void Serve(int fd);

    std::unique_ptr<SSL_CTX, SslCtxFree> ctx_;
    std::string answer_;
    Mode mode_;
    int stopPipe_[2] = {-1, -1};  // a byte written to [1] stops the thread

    mutable std::mutex mutex_;
    std::string lastRequestHead_;  // guarded by mutex_

    std::thread thread_;
};
