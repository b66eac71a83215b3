// The watchdog client's public header: the paste step's connection-key
// acquisition and one watchdog call for a stored node, made from its server
// key text. A text that does not give a client fails with the check code as
// the error text.
#pragma once

#include <string>
#include <string_view>

#include "BridgeRecords.h"
#include "zumErr/zumErr.h"
#include "zumRpcGoClientPv4/zumRpcGoClientPv4.h"

namespace watchdog {

struct WatchdogKeyResult {
    std::string ConnectKey;
    zumErr::Err Err;
};

struct WatchdogPublicResult {
    bool IsPublic = false;
    zumErr::Err Err;
};

// Checks the pasted server key text, refuses a server already stored and asks
// its watchdog for the connection key. Blocks for up to the call and port-test
// time-outs (about 40 s); run it off the window thread.
rsp::GetNodeInfo GetVmServerConnectKey(std::string_view pastedText);

zumErr::Err SetVmServerPublic(std::string_view serverKey);
// The node's new connection key (going private retires the public one).
WatchdogKeyResult SetVmServerPrivate(std::string_view serverKey);
WatchdogKeyResult ResetVpnServerConnectKey(std::string_view serverKey, bool isPublic);
zumErr::Err UninstallVpnServerAndSelf(std::string_view serverKey);
// Closing ctx (from any thread) abandons the call at once.
WatchdogPublicResult RefreshVpnServerByManageKey(std::string_view serverKey,
                                                 zumRpcGoClientPv4::ClientContext* ctx = nullptr);

}  // namespace watchdog
