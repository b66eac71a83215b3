// The node operations behind the node screens that change only the local
// store: add, rename, select, list and remove. They are the core's top-level
// operations, handed to the window layer unchanged through the bridge, so they
// live in namespace velmora, apart from the store and watchdog calls of
// velmoraPc that they are built on. Messages are shown to the user as they
// are; an empty message means success.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rsp/BridgeRecords.h"
#include "velmoraPc/nodeModel.h"

namespace velmora {

// Stores a node whose connection key was fetched. The UI fills ManagerKey,
// NodeKey, NodeIp, the typed name (maybe empty) and Public; a public node is
// switched to public on its watchdog first, which blocks for up to the
// watchdog time-out. The new node becomes the selected one.
rsp::AddServerErrorInfo AddServer(velmoraPc::NodeModel node);

std::string RenameNode(std::string_view serverKey, const std::string& newName);
std::string SelectNode(std::string_view serverKey);
std::optional<velmoraPc::NodeModel> GetSelectedNode();
// In store order: server key text descending.
std::vector<velmoraPc::NodeModel> GetNodeList();
// GetNodeList one node at a time, under the same locks (see
// velmoraPc::SdbScanNodeList). False: drop what `each` received.
bool ScanNodeList(const std::function<void(const velmoraPc::NodeModel&)>& each);

// A storage failure ends the process through the disk-storage alert.
void DeleteNodeByKey(std::string_view serverKey);
// After the removal the first listed node is selected, whichever was before.
void DeleteNodeByKeyAndAutoSelect(std::string_view serverKey);

}  // namespace velmora
