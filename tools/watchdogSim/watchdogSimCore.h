// A stand-in for the management service ("watchdog") of a provider node: the
// server side of the Pv4 protocol over TCP and UDP, serving the six watchdog
// APIs under one pre-shared key string, with switches that make it misbehave
// the way broken or hostile servers do.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zumErr/zumErr.h"

namespace watchdogSim {

// What the simulator does wrong on purpose, for every call until changed.
enum class Misbehaviour {
    None,
    ErrorAnswer,  // status 1 with the error text
    WrongKey,     // the answer is encrypted under another key
    SlowAnswer,   // waits the answer delay before answering
    NoAnswer,     // reads the request and never answers
    BadStatus,    // answers with the bad status byte
    ZeroLength,   // TCP: a length prefix of 0; UDP: an empty plaintext
    CutFrame,     // sends only part of the answer it announced, then closes
};

// One request as the simulator received it.
struct ReceivedRequest {
    bool Udp = false;
    uint8_t EnvelopeFlag = 0;  // 0: frame as is, 1: raw DEFLATE
    std::string ApiName;
    std::string Body;
};

// 43 characters of URL-safe base64 (32 random bytes, no "=" padding).
std::string NewPskString();
// "vmnm://?ip=<ip>&k=<pskString>", both values percent-encoded.
std::string ServerKeyText(std::string_view ip, std::string_view pskString);

class WatchdogSimulator {
  public:
    explicit WatchdogSimulator(std::string pskString = NewPskString());
    ~WatchdogSimulator();  // stops
    WatchdogSimulator(const WatchdogSimulator&) = delete;
    WatchdogSimulator& operator=(const WatchdogSimulator&) = delete;

    // Serves TCP and UDP on the literal IPv4 or IPv6 address and port; port 0
    // takes a free number, the same for both. Fails when already serving or
    // when the sockets cannot be bound.
    zumErr::Err Start(const std::string& address, uint16_t port = 9080);
    // Closes the sockets and waits for every call in progress to end; calls
    // blocked in a misbehaviour end at once.
    void Stop();
    // The bound port, 0 when not serving.
    uint16_t Port() const;
    // The server key text for the address given to Start.
    std::string ServerKeyText() const;
    const std::string& PskString() const;

    // The node state the APIs read and change.
    void SetConnectKey(std::string key);
    std::string ConnectKey() const;
    void SetPublic(bool isPublic);
    bool IsPublic() const;
    bool UninstallRequested() const;

    void SetMisbehaviour(Misbehaviour mode);
    void SetErrorText(std::string text);             // for ErrorAnswer
    void SetBadStatus(uint8_t status);               // for BadStatus; 7 by default
    void SetAnswerDelay(std::chrono::milliseconds);  // for SlowAnswer; 2 s by default
    // Every call answers status 2 with exactly these body bytes instead of the
    // API's own answer (the node state still changes); nothing: the API's own.
    void SetRawAnswerBody(std::optional<std::string> body);

    // The latest requests (at most 256), oldest first.
    std::vector<ReceivedRequest> Requests() const;
    void ClearRequests();
    // Called on the serving thread after each request was read; set it before Start.
    void SetOnRequest(std::function<void(const ReceivedRequest&)> onRequest);

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// A simulator serving on a random free address of 127.0.0.0/8 (never 127.0.0.x, where a
// person may run one), for callers whose port is fixed, like the application's 9080; null when
// no free address was found.
std::unique_ptr<WatchdogSimulator> StartOnRandomLoopbackAddress(uint16_t port);

}  // namespace watchdogSim
