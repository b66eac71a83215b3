/*
 * Sends the watchdog's API calls by name through sendRequest and decodes what comes back. Call
 * wraps each answer in a Response that owns its buffers; the calls that yield a key share
 * CallForKey, the refresh decodes a flag, and the other two report only the error. An error of the
 * call itself is returned before any decoding.
 */
#include "watchdog/watchdogRpc.h"

namespace watchdog {
namespace {

constexpr std::string_view kEmptyRequest = "{}";

// Returns the response buffers to the pool however the call ends.
class Response {
  public:
    explicit Response(zumRpcGoClientPv4::ClientHandlerResponse r) : r_(std::move(r)) {}
    ~Response() { zumRpcGoClientPv4::ReleaseObject(r_); }
    // A copy would release the same buffers twice. Call can still return a Response by value,
    // because C++17 builds the returned object in place.
    Response(const Response&) = delete;
    Response& operator=(const Response&) = delete;
    const zumErr::Err& Err() const { return r_.Err; }
    // The view points into the buffers the destructor releases, so it must be decoded while this
    // object lives.
    std::string_view Body() const { return r_.OutBuf; }

  private:
    zumRpcGoClientPv4::ClientHandlerResponse r_;
};

Response Call(const Client_vmWatchdogRpc& c, std::string_view api, std::string_view body,
              zumRpcGoClientPv4::ClientContext* ctx = nullptr) {
    return Response(c.sendRequest(api, body, ctx));
}

WatchdogKeyResult CallForKey(const Client_vmWatchdogRpc& c, std::string_view api,
                             std::string_view body) {
    Response r = Call(c, api, body);
    if (r.Err()) return {"", r.Err()};
    // The key is a string of its own in the result, so it outlives r, which is released on return.
    return DecodeKeyAnswer(r.Body());
}

}  // namespace

std::string ResetRequestBody(bool isPublic) {
    std::string body = "{";
    if (isPublic) body += "\"IsPublic\":true";
    body += "}";
    return body;
}

WatchdogKeyResult Client_vmWatchdogRpc::GetVpnServerConnectKey() const {
    return CallForKey(*this, "GetVpnServerConnectKey", kEmptyRequest);
}

zumErr::Err Client_vmWatchdogRpc::SetVpnServerPublic() const {
    // Err() refers into the temporary Response; the return value is copied from it before the
    // temporary is destroyed at the end of the statement.
    return Call(*this, "SetVpnServerPublic", kEmptyRequest).Err();
}

WatchdogKeyResult Client_vmWatchdogRpc::SetVpnServerPrivate() const {
    return CallForKey(*this, "SetVpnServerPrivate", kEmptyRequest);
}

WatchdogKeyResult Client_vmWatchdogRpc::ResetVpnServerConnectKey(bool isPublic) const {
    return CallForKey(*this, "ResetVpnServerConnectKey", ResetRequestBody(isPublic));
}

zumErr::Err Client_vmWatchdogRpc::UninstallVpnServerAndSelf() const {
    return Call(*this, "UninstallVpnServerAndSelf", kEmptyRequest).Err();
}

WatchdogPublicResult Client_vmWatchdogRpc::RefreshVpnServer(
    zumRpcGoClientPv4::ClientContext* ctx) const {
    Response r = Call(*this, "RefreshVpnServer", kEmptyRequest, ctx);
    if (r.Err()) return {false, r.Err()};
    return DecodePublicStateAnswer(r.Body());
}

}  // namespace watchdog
