// The paste step's operation (GetVmServerConnectKey in watchdog.h): check the
// server key text, refuse a server already stored, ask its watchdog for the
// connection key, and tell a network problem on the user's side from a closed
// port on the server's side.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "BridgeRecords.h"
#include "watchdog/serverKey.h"
#include "watchdog/watchdog.h"

namespace watchdog {

// Marks the case where the user should open port 9080 on the server; the UI
// shows its network panel instead of this text.
inline constexpr std::string_view kErrShouldOpenPortCode = "s7kpg2suu3";

struct GetVmServerConnectKeyResp {
    std::string ConnectKey;
    std::string SelfIp;
    std::string ErrMsg;
    bool ErrShouldOpenPort = false;
    bool IsNetworkError = false;
};

struct ConnectKeyTimeouts {
    std::chrono::milliseconds call = callTimeouts::WatchdogCall();
    std::chrono::milliseconds portTest = callTimeouts::PortTest();
};

GetVmServerConnectKeyResp AcquireConnectKey(std::string_view pastedText,
                                            const ConnectKeyTimeouts& timeouts = {});
rsp::GetNodeInfo ToGetNodeInfo(const GetVmServerConnectKeyResp& resp);

}  // namespace watchdog
