/*
 * Turns server key text into the watchdog's dial address, its key string and a client.
 * newWatchDogClientWithKey relies on parseHostAndPskString for the check of the text, while
 * hostCanBeConnectTcp tries such an address without making an RPC call.
 */
#include "watchdog/serverKey.h"

#include "vm2WatchdogPublic/vm2WatchdogPublic.h"

namespace watchdog {

HostAndPsk parseHostAndPskString(std::string_view serverKey) {
    vm2WatchdogPublic::VerifyConfigResult checked =
        vm2WatchdogPublic::UnmarshalAndVerifyConfigS(serverKey);
    if (!checked.Code.empty()) return {"", "", zumErr::Error(checked.Code)};
    const std::string& ip = checked.Config.ServerIp;
    // An IPv6 literal needs brackets, or its own colons would swallow the port.
    std::string host = ip.find(':') != std::string::npos ? "[" + ip + "]" : ip;
    return {host + ":" + std::string(kWatchdogPort), checked.Config.PskString, std::nullopt};
}

WatchDogClientResult newWatchDogClientWithKey(std::string_view serverKey,
                                              std::chrono::milliseconds callTimeout) {
    HostAndPsk parsed = parseHostAndPskString(serverKey);
    if (parsed.Err) return {{}, parsed.Err};
    // parseHostAndPskString lets a missing k through as an empty PskString, so it is refused here,
    // before a client is made.
    if (parsed.PskString.empty()) {
        return {{}, zumErr::Error(std::string(vm2WatchdogPublic::kCodeNotQueryUrl))};
    }
    zumRpcGoClientPv4::NewClientRequest req;
    req.RemoteAddr = parsed.Host;
    req.PskString = parsed.PskString;
    req.Timeout = callTimeout;
    WatchDogClientResult out;
    // What NewClient throws ends up in Err and leaves sendRequest unset, so callers must look at
    // Err before they use Client.
    out.Err = zumErr::PanicToError(
        [&] { out.Client.sendRequest = zumRpcGoClientPv4::NewClient(std::move(req)); });
    return out;
}

bool hostCanBeConnectTcp(const std::string& address, std::chrono::milliseconds timeout) {
    zumRpcGoClientPv4::DialResult r =
        zumRpcGoClientPv4::Dial("tcp", address, zumRpcGoClientPv4::Clock::now() + timeout);
    // A dial error and a missing connection both count as not reachable.
    if (r.err || !r.conn) return false;
    r.conn->Close();
    return true;
}

}  // namespace watchdog
