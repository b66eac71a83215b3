// The node operations, the core's top-level operations that the bridge hands
// to the window layer unchanged. Messages are shown to the user as they are;
// an empty message means success.
//
// The first group changes only the local store: add, rename, select, list and
// remove. The second asks the node's watchdog first and stores its answer:
// refresh, public/private switch, key reset and uninstall. Each of those
// blocks its thread for up to the watchdog time-out, so the window layer calls
// them off its main thread. A failed call gives the error text with the
// network flag of zumNet::IsErrorMsgNetwork; the store changes only on a
// definite outcome.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BridgeRecords.h"
#include "store/nodeModel.h"
#include "watchdog/watchdog.h"
#include "zumRpcGoClientPv4/zumRpcGoClientPv4.h"

namespace nodeOps {

// Stores a node whose connection key was fetched. The UI fills ManagerKey,
// NodeKey, NodeIp, the typed name (maybe empty) and Public; a public node is
// switched to public on its watchdog first, which blocks for up to the
// watchdog time-out. The new node becomes the selected one.
rsp::AddServerErrorInfo AddServer(store::NodeModel node);

std::string RenameNode(std::string_view serverKey, const std::string& newName);
std::string SelectNode(std::string_view serverKey);
std::optional<store::NodeModel> GetSelectedNode();
// In store order: server key text descending.
std::vector<store::NodeModel> GetNodeList();
// GetNodeList one node at a time, under the same locks (see
// store::SdbScanNodeList). False: drop what `each` received.
bool ScanNodeList(const std::function<void(const store::NodeModel&)>& each);

// A storage failure ends the process through the disk-storage alert.
void DeleteNodeByKey(std::string_view serverKey);
// After the removal the first listed node is selected, whichever was before.
void DeleteNodeByKeyAndAutoSelect(std::string_view serverKey);

// success: the node answered, or failed for a reason other than the network;
// only then are UpdateTime and Active (and, when it answered, Public) stored.
// Every outcome is also kept as the node's health (store::SdbSetNodeHealths).
// Each store write reads the record afresh under the record lock, so what the
// user changed meanwhile (name, key) stays, and a node removed meanwhile stays
// removed. When the user switched public/private while the watchdog was
// asked, the switch is newer than the answer: Public stays as the switch left
// it, and the result's Public says so.
rsp::RefereshInfo RefreshVpnServer_NotAllowInMainThread(std::string_view serverKey);
// The same refresh in two steps, for a caller that refreshes many nodes at
// once: ask the watchdog, then store what many asks gave in one write per key
// group (each write costs a commit, which the disk makes slow). Closing
// abandon (from any thread) gives up the ask at once; an abandoned ask gives
// nothing.
struct RefreshAsked {
    std::string ServerKey;
    std::string Now;  // time text of the ask
    uint64_t PermissionMark = 0;
    watchdog::WatchdogPublicResult Answer;
};
std::optional<RefreshAsked> AskRefresh(std::string_view serverKey,
                                       zumRpcGoClientPv4::ClientContext* abandon);
// The results in the order of asked, as the refresh gives them.
std::vector<rsp::RefereshInfo> StoreRefreshes(const std::vector<RefreshAsked>& asked);

// Going private stores the new key the watchdog answers and hands it back;
// going public keeps the stored key.
rsp::KeyInfo ChangePermission(std::string_view serverKey, bool makePublic);

// Removes the VPN server and its watchdog from the machine; the stored record
// stays until the caller removes it.
rsp::KeyInfo UninstallVpnServerAndSelf(std::string_view serverKey);

// isPublic is the node's current Public; the new key is stored (nothing is
// stored for a server key that has no record).
rsp::KeyInfo ResetVpnServerConnectKey(std::string_view serverKey, bool isPublic);

}  // namespace nodeOps
