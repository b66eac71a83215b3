#include "nodeOps/nodeOps.h"

#include <algorithm>

#include "store/store.h"
#include "watchdog/watchdog.h"
#include "zumFile/zumFile.h"
#include "zumNet/zumNet.h"

namespace nodeOps {
namespace {

using store::NodeModel;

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
    const std::vector<NodeModel> nodes = store::SdbGetNodeList();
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
    // The key as the paste step checked it: a copy from a terminal often carries blanks or a
    // line break, and one server must not be stored under two keys.
    node.ManagerKey = std::string(zumFile::TrimAsciiSpace(node.ManagerKey));
    // Checked before the watchdog is asked, so a repeat never changes the server.
    if (auto duplicate = FindDuplicate(node)) return *duplicate;
    if (node.Public) {
        if (zumErr::Err err = watchdog::SetVmServerPublic(node.ManagerKey)) {
            std::string text = err->Text();
            const bool network = zumNet::IsErrorMsgNetwork(text);
            return Toast(std::move(text), network);
        }
    }
    node.CreateTime = store::GetNowTimeText();
    node.UpdateTime = store::GetNowTimeText();

    // Checked again with the write under one lock: another add may have stored
    // the same node while this one waited for the watchdog.
    auto lock = store::LockNodeRecords();
    if (auto duplicate = FindDuplicate(node)) return *duplicate;
    const std::string managerKey = node.ManagerKey;
    std::string writeErr = store::SdbSetServer(std::move(node));
    SelectNode(managerKey);
    return Toast(std::move(writeErr));
}

std::string RenameNode(std::string_view serverKey, const std::string& newName) {
    // Not trimmed: a name of blanks is a name.
    if (newName.empty()) return std::string(kEnterName);
    auto lock = store::LockNodeRecords();
    store::SdbNodeResp got = store::SdbGetNodeByKey(serverKey);
    if (!got.Err.empty()) return got.Err;
    // The node's own current name counts too.
    if (NameInUse(store::SdbGetNodeList(), newName)) return std::string(kNameExisted);
    got.Node.NodeName = newName;
    return store::SdbSetServer(std::move(got.Node));
}

std::string SelectNode(std::string_view serverKey) {
    auto lock = store::LockNodeRecords();
    store::SdbNodeResp got = store::SdbGetNodeByKey(serverKey);
    if (!got.Err.empty()) return got.Err;
    // Write errors here are not reported: the selection is a view preference.
    for (NodeModel& n : store::SdbGetNodeList()) {
        if (!n.IsSelected || n.ManagerKey == serverKey) continue;
        n.IsSelected = false;
        store::SdbSetServer(std::move(n));
    }
    got.Node.IsSelected = true;
    store::SdbSetServer(std::move(got.Node));
    return "";
}

std::optional<NodeModel> GetSelectedNode() {
    // Under the lock so that a selection half-way through is never seen.
    auto lock = store::LockNodeRecords();
    std::vector<NodeModel> nodes = store::SdbGetNodeList();
    auto selected =
        std::find_if(nodes.begin(), nodes.end(), [](const NodeModel& n) { return n.IsSelected; });
    if (selected == nodes.end()) return std::nullopt;
    return std::move(*selected);
}

std::vector<NodeModel> GetNodeList() {
    auto lock = store::LockNodeRecords();
    return store::SdbGetNodeList();
}

bool ScanNodeList(const std::function<void(const NodeModel&)>& each) {
    auto lock = store::LockNodeRecords();
    return store::SdbScanNodeList(each);
}

void DeleteNodeByKey(std::string_view serverKey) {
    // Under the lock: a field update in progress must not write the record back.
    auto lock = store::LockNodeRecords();
    store::SdbDeleteNode(serverKey);
}

void DeleteNodeByKeyAndAutoSelect(std::string_view serverKey) {
    auto lock = store::LockNodeRecords();
    DeleteNodeByKey(serverKey);
    std::vector<NodeModel> nodes = store::SdbGetNodeList();
    if (!nodes.empty()) SelectNode(nodes.front().ManagerKey);
}

}  // namespace nodeOps
