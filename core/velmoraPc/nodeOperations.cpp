#include "velmoraPc/nodeOperations.h"

#include <algorithm>

#include "velmoraPc/nodeStore.h"
#include "velmoraPc/timeText.h"
#include "velmoraPc/watchdogCalls.h"
#include "zumNet/zumNet.h"

namespace velmora {
namespace {

using velmoraPc::NodeModel;

constexpr std::string_view kServerExisted = "Server already existed.";
constexpr std::string_view kNameExisted = "This name already existed.";
constexpr std::string_view kEnterName = "Please enter a name easy for you to manage.";

rsp::AddServerErrorInfo Toast(std::string content, bool networkError = false) {
    return {"Toast", std::move(content), networkError};
}

bool NameInUse(const std::vector<NodeModel>& nodes, const std::string& name) {
    return std::any_of(nodes.begin(), nodes.end(),
                       [&](const NodeModel& n) { return n.NodeName == name; });
}

// The stored node the new one would repeat: the same connection key wins over
// the same name; an empty name never matches, stored names are never empty.
std::optional<rsp::AddServerErrorInfo> FindDuplicate(const NodeModel& node) {
    const std::vector<NodeModel> nodes = velmoraPc::SdbGetNodeList();
    const bool sameKey = std::any_of(nodes.begin(), nodes.end(),
                                     [&](const NodeModel& n) { return n.NodeKey == node.NodeKey; });
    if (sameKey) return Toast(std::string(kServerExisted));
    if (!node.NodeName.empty() && NameInUse(nodes, node.NodeName)) {
        return rsp::AddServerErrorInfo{"Alert", std::string(kNameExisted), false};
    }
    return std::nullopt;
}

}  // namespace

rsp::AddServerErrorInfo AddServer(NodeModel node) {
    // Checked before the watchdog is asked, so a repeat never changes the server.
    if (auto duplicate = FindDuplicate(node)) return *duplicate;
    if (node.Public) {
        if (zumErr::Err err = velmoraPc::SetVmServerPublic(node.ManagerKey)) {
            std::string text = err->Text();
            const bool network = zumNet::IsErrorMsgNetwork(text);
            return Toast(std::move(text), network);
        }
    }
    node.CreateTime = velmoraPc::GetNowTimeText();
    node.UpdateTime = velmoraPc::GetNowTimeText();

    // Checked again with the write under one lock: another add may have stored
    // the same node while this one waited for the watchdog.
    auto lock = velmoraPc::LockNodeRecords();
    if (auto duplicate = FindDuplicate(node)) return *duplicate;
    const std::string managerKey = node.ManagerKey;
    std::string writeErr = velmoraPc::SdbSetServer(std::move(node));
    SelectNode(managerKey);
    return Toast(std::move(writeErr));
}

std::string RenameNode(std::string_view serverKey, const std::string& newName) {
    // Not trimmed: a name of blanks is a name.
    if (newName.empty()) return std::string(kEnterName);
    auto lock = velmoraPc::LockNodeRecords();
    velmoraPc::SdbNodeResp got = velmoraPc::SdbGetNodeByKey(serverKey);
    if (!got.Err.empty()) return got.Err;
    // The node's own current name counts too.
    if (NameInUse(velmoraPc::SdbGetNodeList(), newName)) return std::string(kNameExisted);
    got.Node.NodeName = newName;
    return velmoraPc::SdbSetServer(std::move(got.Node));
}

std::string SelectNode(std::string_view serverKey) {
    auto lock = velmoraPc::LockNodeRecords();
    velmoraPc::SdbNodeResp got = velmoraPc::SdbGetNodeByKey(serverKey);
    if (!got.Err.empty()) return got.Err;
    // Write errors here are not reported: the selection is a view preference.
    for (NodeModel& n : velmoraPc::SdbGetNodeList()) {
        if (!n.IsSelected || n.ManagerKey == serverKey) continue;
        n.IsSelected = false;
        velmoraPc::SdbSetServer(std::move(n));
    }
    got.Node.IsSelected = true;
    velmoraPc::SdbSetServer(std::move(got.Node));
    return "";
}

std::optional<NodeModel> GetSelectedNode() {
    // Under the lock so that a selection half-way through is never seen.
    auto lock = velmoraPc::LockNodeRecords();
    std::vector<NodeModel> nodes = velmoraPc::SdbGetNodeList();
    auto selected =
        std::find_if(nodes.begin(), nodes.end(), [](const NodeModel& n) { return n.IsSelected; });
    if (selected == nodes.end()) return std::nullopt;
    return std::move(*selected);
}

std::vector<NodeModel> GetNodeList() {
    auto lock = velmoraPc::LockNodeRecords();
    return velmoraPc::SdbGetNodeList();
}

bool ScanNodeList(const std::function<void(const NodeModel&)>& each) {
    auto lock = velmoraPc::LockNodeRecords();
    return velmoraPc::SdbScanNodeList(each);
}

void DeleteNodeByKey(std::string_view serverKey) {
    // Under the lock: a field update in progress must not write the record back.
    auto lock = velmoraPc::LockNodeRecords();
    velmoraPc::SdbDeleteNode(serverKey);
}

void DeleteNodeByKeyAndAutoSelect(std::string_view serverKey) {
    auto lock = velmoraPc::LockNodeRecords();
    DeleteNodeByKey(serverKey);
    std::vector<NodeModel> nodes = velmoraPc::SdbGetNodeList();
    if (!nodes.empty()) SelectNode(nodes.front().ManagerKey);
}

}  // namespace velmora
