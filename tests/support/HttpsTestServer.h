// A small HTTPS server on 127.0.0.1 for tests: it presents a test certificate and answers
// each request with the fixed bytes of the route whose prefix matches the request target
// (404 when none does), or holds the connection open on a stalled route; one connection at
// a time, closing each after the answer.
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

// One loopback listener for the whole process, bound on first use: for code that reads the
// server's address once per process, while each test runs a server of its own on it.
int SharedListenerFd();
int SharedListenerPort();

class HttpsTestServer {
  public:
    // Listens on a port of its own.
    explicit HttpsTestServer(const KeyAndCert& identity);
    // Accepts on a listener it does not own (SharedListenerFd()); one server at a time.
    HttpsTestServer(const KeyAndCert& identity, int listenFd);
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    int Port() const { return port_; }
    // The raw answer (status line, headers, body) for targets starting with the prefix; the
    // longest matching prefix wins. Sent as it is, so a test can cut it short.
    void SetRoute(const std::string& targetPrefix, std::string answer);
    // Targets starting with the prefix get no answer: the connection is held open until the
    // client sends more or closes it, or the server stops.
    void StallRoute(const std::string& targetPrefix);
    // Requests served whose target started with the prefix.
    int RequestCount(const std::string& targetPrefix) const;
    // Request line and headers of the last request read, without the blank line.
    std::string LastRequestHead() const;

  private:
    struct SslCtxFree {
        void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
    };
    struct Route {
        std::string answer;
        bool stall = false;
    };
    void Start(const KeyAndCert& identity);
    void Run();
    void Serve(int fd);
    // The route of the longest prefix of target; a 404 answer when none matches. The caller
    // holds mutex_.
    Route Match(const std::string& target) const;

    std::unique_ptr<SSL_CTX, SslCtxFree> ctx_;
    int listenFd_ = -1;
    bool ownsListener_ = false;
    int port_ = 0;
    int stopPipe_[2] = {-1, -1};  // a byte written to [1] stops the thread

    mutable std::mutex mutex_;
    std::map<std::string, Route> routes_;  // guarded by mutex_
    std::map<std::string, int> targets_;   // every target served; guarded by mutex_
    std::string lastRequestHead_;          // guarded by mutex_

    std::thread thread_;
};
