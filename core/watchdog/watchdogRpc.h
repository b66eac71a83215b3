// The typed client of a node's management service ("watchdog"): six API
// calls over the Pv4 RPC client, their JSON request bodies and the decoding
// of their answers. Made fresh for each operation; calls are never retried.
#pragma once

#include <string>

#include "watchdog/watchdogAnswer.h"
#include "zumErr/zumErr.h"
#include "zumRpcGoClientPv4/zumRpcGoClientPv4.h"

namespace watchdog {

// "{}", or {"IsPublic":true} when isPublic is on (never written as false).
std::string ResetRequestBody(bool isPublic);

struct Client_vmWatchdogRpc {
    zumRpcGoClientPv4::ClientHandler sendRequest;

    // Transport and server errors come back unchanged; answer decoding
    // errors carry the decoder's message.
    WatchdogKeyResult GetVpnServerConnectKey() const;
    zumErr::Err SetVpnServerPublic() const;
    WatchdogKeyResult SetVpnServerPrivate() const;                    // the new key
    WatchdogKeyResult ResetVpnServerConnectKey(bool isPublic) const;  // the new key
    zumErr::Err UninstallVpnServerAndSelf() const;
    // Closing ctx (from any thread) abandons the call at once.
    WatchdogPublicResult RefreshVpnServer(zumRpcGoClientPv4::ClientContext* ctx = nullptr) const;
};

}  // namespace watchdog
