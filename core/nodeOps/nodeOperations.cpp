#include "nodeOps/nodeOps.h"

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

// The checks below scan the stored list instead of building it: one node is
// decoded over for every row, so a check costs no allocation per stored node.
// A failed scan counts as an empty list (the store has shown its alert).

bool NameInUse(const std::string& name) {
    bool inUse = false;
    bool scanned = store::SdbScanNodeList([&](const NodeModel& n) { inUse |= n.NodeName == name; });
    return scanned && inUse;
}

// The stored node the new one would repeat: the same connection key wins over
// the same name; an empty name never matches, stored names are never empty.
std::optional<rsp::AddServerErrorInfo> FindDuplicate(const NodeModel& node) {
    bool sameKey = false;
    bool sameName = false;
    bool scanned = store::SdbScanNodeList([&](const NodeModel& n) {
        sameKey |= n.NodeKey == node.NodeKey;
        sameName |= !node.NodeName.empty() && n.NodeName == node.NodeName;
    });
    if (!scanned) return std::nullopt;
    if (sameKey) return Toast(std::string(kServerExisted));
    if (sameName) return rsp::AddServerErrorInfo{"Alert", std::string(kNameExisted), false};
    return std::nullopt;
}

// Copies of the stored nodes that pass keep, in list order.
template <class Keep>
std::vector<NodeModel> StoredNodesWhere(Keep keep) {
    std::vector<NodeModel> found;
    if (!store::SdbScanNodeList([&](const NodeModel& n) {
            if (keep(n)) found.push_back(n);
        })) {
        found.clear();
    }
    return found;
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
    if (NameInUse(newName)) return std::string(kNameExisted);
    got.Node.NodeName = newName;
    return store::SdbSetServer(std::move(got.Node));
}

std::string SelectNode(std::string_view serverKey) {
    auto lock = store::LockNodeRecords();
    store::SdbNodeResp got = store::SdbGetNodeByKey(serverKey);
    if (!got.Err.empty()) return got.Err;
    // Write errors here are not reported: the selection is a view preference. One write for
    // the old and the new selection: the disk never holds two selected nodes or none, and a
    // key press in the list waits for one commit instead of two.
    std::vector<NodeModel> changed = StoredNodesWhere(
        [&](const NodeModel& n) { return n.IsSelected && n.ManagerKey != serverKey; });
    for (NodeModel& n : changed)
        n.IsSelected = false;
    got.Node.IsSelected = true;
    changed.push_back(std::move(got.Node));
    store::SdbSetServers(std::move(changed));
    return "";
}

std::optional<NodeModel> GetSelectedNode() {
    // Under the lock so that a selection half-way through is never seen.
    auto lock = store::LockNodeRecords();
    std::vector<NodeModel> selected =
        StoredNodesWhere([](const NodeModel& n) { return n.IsSelected; });
    if (selected.empty()) return std::nullopt;
    return std::move(selected.front());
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
