// A small HTTPS server on 127.0.0.1 for tests: it presents a test certificate and answers
// each request with the fixed bytes of the route whose prefix matches the request target
// (404 when none does), one connection at a time, closing each after the answer.
#pragma once

#include <openssl/ssl.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "support/TestPki.h"

// "HTTP/1.1 <status>" with the body, its length and Connection: close; extraHeaders are whole
// "Name: value\r\n" lines.
std::string HttpAnswer(int status, const std::string& contentType, const std::string& body,
                       const std::string& extraHeaders = "");

class HttpsTestServer {
  public:
    explicit HttpsTestServer(const KeyAndCert& identity);
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    int Port() const { return port_; }
    // The raw answer (status line, headers, body) for targets starting with the prefix; the
    // longest matching prefix wins. Sent as it is, so a test can cut it short.
    void SetRoute(const std::string& targetPrefix, std::string answer);
    // Requests served whose target started with the prefix.
    int RequestCount(const std::string& targetPrefix) const;

  private:
    struct SslCtxFree {
        void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
    };
    void Run();
    void Serve(int fd);

    std::unique_ptr<SSL_CTX, SslCtxFree> ctx_;
    int listenFd_ = -1;
    int port_ = 0;
    int stopPipe_[2] = {-1, -1};  // a byte written to [1] stops the thread

    mutable std::mutex mutex_;
    std::map<std::string, std::string> routes_;  // guarded by mutex_
    std::map<std::string, int> targets_;         // every target served; guarded by mutex_

    std::thread thread_;
};
