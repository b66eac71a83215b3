// The node operations that ask the node's watchdog first and store its answer:
// refresh, public/private switch, key reset and uninstall. Each blocks its
// thread for up to the watchdog time-out, so the window layer calls them off
// its main thread. A failed call gives the error text with the network flag
// of zumNet::IsErrorMsgNetwork; the store changes only on a definite outcome.
#pragma once

#include <string_view>

#include "rsp/BridgeRecords.h"

namespace velmora {

// success: the node answered, or failed for a reason other than the network;
// only then are UpdateTime and Active (and, when it answered, Public) stored.
rsp::RefereshInfo RefreshVpnServer_NotAllowInMainThread(std::string_view serverKey);

// Going private stores the new key the watchdog answers and hands it back;
// going public keeps the stored key.
rsp::KeyInfo ChangePermission(std::string_view serverKey, bool makePublic);

// Removes the VPN server and its watchdog from the machine; the stored record
// stays until the caller removes it.
rsp::KeyInfo UninstallVpnServerAndSelf(std::string_view serverKey);

// isPublic is the node's current Public; the new key is stored (nothing is
// stored for a server key that has no record).
rsp::KeyInfo ResetVpnServerConnectKey(std::string_view serverKey, bool isPublic);

}  // namespace velmora
