// Pv4 RPC client: calls a remote service by API name over one fresh TCP
// connection (V3 stream) or one UDP datagram each way (V3 block). Every call
// is bounded by one deadline and never retried.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zumCryptoEncryptV3/zumCryptoEncryptV3.h"
#include "zumErr/zumErr.h"

namespace zumRpcGoClientPv4 {

using Clock = std::chrono::steady_clock;
// No value: no deadline.
using Deadline = std::optional<Clock::time_point>;

// A dialled connection. At the deadline a blocked Read or Write fails with a
// text containing "i/o timeout"; Close from another thread wakes it.
class NetConn : public zumCryptoEncryptV3::Conn {
  public:
    virtual zumErr::Err SetDeadline(Deadline deadline) = 0;
};

struct DialResult {
    std::shared_ptr<NetConn> conn;
    zumErr::Err err;
};
// network is "tcp" or "udp"; address is "host:port" ("[v6]:port" for IPv6).
using DialFunc = std::function<DialResult(const std::string& network, const std::string& address,
                                          Deadline deadline)>;

// The platform dialer: resolves the host and connects, giving up at the
// deadline. Error texts follow the platform's ("dial tcp 1.2.3.4:5: connect:
// connection refused", "...: i/o timeout", "...: network is unreachable").
DialResult Dial(const std::string& network, const std::string& address, Deadline deadline);

class ClientContext;
// Dial that also gives up as soon as abandon is closed (from any thread), with
// an error ending in "operation canceled".
DialResult DialUntilClosed(const std::string& network, const std::string& address,
                           Deadline deadline, ClientContext& abandon);

// Dials with inner; when that fails with "network is unreachable" (an
// IPv6-only network), dials the first address the system resolver gives for
// the host instead (a NAT64 address for an IPv4 host).
DialFunc NewSupportIpv6OnlyDialer(DialFunc inner);

struct NewClientRequest {
    std::string RemoteAddr;  // host:port
    std::optional<zumCryptoEncryptV3::Psk32> Psk;
    std::string PskString;                 // when set, the key is derived from it and wins over Psk
    std::chrono::milliseconds Timeout{0};  // dial time-out and whole-call deadline; 0 = none
    DialFunc Dialer;                       // default: Dial
    bool SendUdpOnly = false;
};

// Optional per call: closing it (from any thread) closes the call's connection.
class ClientContext {
  public:
    ClientContext() = default;
    ClientContext(const ClientContext&) = delete;
    ClientContext& operator=(const ClientContext&) = delete;

    // Runs the hook at once when the context is already closed.
    void AddCloseHook(std::function<void()> hook);
    // Runs every hook once; later calls do nothing.
    void Close();
    bool IsClosed() const;

  private:
    mutable std::mutex mu_;  // guards closed_, hooks_
    bool closed_ = false;
    std::vector<std::function<void()>> hooks_;
};

using Buffer = std::unique_ptr<std::string>;

struct ClientHandlerResponse {
    std::string_view OutBuf;  // response body; points into Bw1 or Bw2
    zumErr::Err Err;          // TCP failures are zumErr::RpcErr texts, UDP ones plain texts
    Buffer Bw1;
    Buffer Bw2;
};

// Safe to call from several threads at once.
using ClientHandler = std::function<ClientHandlerResponse(
    std::string_view apiName, std::string_view body, ClientContext* ctx)>;

// Throws zumErr::Error on a request without a key, or UDP without a time-out.
ClientHandler NewClient(NewClientRequest req);

// Gives the response's buffers back to the shared pool; OutBuf becomes empty.
void ReleaseObject(ClientHandlerResponse& resp);

enum class Transport { Tcp, Udp };

struct DecodedResponse {
    std::string_view Body;
    zumErr::Err Err;
};

// Decodes an answer: the bytes after the TCP length prefix, or the plaintext
// of the UDP datagram. Undoes the try-compress envelope (inflating into
// scratch) and reads the status byte. Body points into answer or scratch.
DecodedResponse DecodeResponse(Transport transport, std::string_view answer, std::string& scratch);

}  // namespace zumRpcGoClientPv4
