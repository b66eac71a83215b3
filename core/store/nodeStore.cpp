#include "store/store.h"

#include <atomic>

#include "store/diskAlert.h"
#include "store/serverDb.h"
#include "zumLog/zumLog.h"

namespace store {
namespace {

// The record lock (first in the lock order of coreLocks.h): orders
// read-change-write sequences over whole records. Taken through LockNodeRecords.
std::recursive_mutex recordMu;
std::atomic<size_t> lastListSize{0};  // how many nodes SdbGetNodeList found last time

// Runs change on the stored record under the record lock and writes it back.
template <class Change>
void UpdateOneField(std::string_view managerKey, Change change) {
    auto lock = LockNodeRecords();
    SdbNodeResp got = SdbGetNodeByKey(managerKey);
    if (!got.Err.empty()) return;
    change(got.Node);
    SdbSetServer(std::move(got.Node));
}

// fresh is a NodeModel made for this call, or one whose every JSON field the
// canonical reader overwrites (the general reader starts from a new one).
zumErr::Err Decode(std::string_view text, NodeModel& fresh) {
    return zumErr::PanicToError([&] { zumJsonLib::MustUnmarshalIntoNew(text, fresh); });
}

// Decode for a listing, which only counts the records that do not decode:
// whatever the decoding throws makes it false, as an error of Decode would.
bool Decodes(std::string_view text, NodeModel& fresh) noexcept {
    try {
        zumJsonLib::MustUnmarshalIntoNew(text, fresh);
        return true;
    } catch (...) {
        return false;
    }
}

// Runs visit on each stored node's text, by key bytes descending, under one
// hold of the database.
template <class Visit>
zumErr::Err ScanStoredNodes(Visit&& visit) {
    zumSqlite3::MustGetRangeRequest req;
    req.K1 = std::string(k1ServerRecord);
    req.IsDescOrder = true;
    return zumErr::PanicToError([&] {
        zumSqlite3::Db* db = ServerDb();
        if (!db) throw zumErr::Error(std::string(kServerDbNotOpen));
        db->MustScanRangeValues(req, visit);
    });
}

// After the scan, which holds the database. Neither key nor value is logged:
// both carry the node's pre-shared key.
void ReportScan(const zumErr::Err& err, size_t skipped, const char* operation) {
    if (err) showScriptAlertMsg(err->Text());
    for (size_t i = 0; i < skipped; ++i) {
        zumLog::Log(operation, "skipped a stored node that does not decode");
    }
}

}  // namespace

RecordLock LockNodeRecords() {
    return RecordLock(recordMu);
}

SdbNodeResp SdbGetNodeByKey(std::string_view managerKey) {
    zumSqlite3::Db* db = ServerDb();
    if (!db) return SdbNodeResp{{}, std::string(kServerDbNotOpen)};
    zumSqlite3::GetResp got = db->Get(k1ServerRecord, managerKey);
    if (!got.Err.empty()) return SdbNodeResp{{}, got.Err};
    if (got.Value.empty()) return SdbNodeResp{{}, "[SdbGetNodeByKey] node not found"};
    NodeModel node;
    if (auto err = Decode(got.Value, node)) return SdbNodeResp{{}, err->Text()};
    return SdbNodeResp{std::move(node), ""};
}

std::vector<NodeModel> SdbGetNodeList() {
    // The list is read far more often than it changes, so the last count is a
    // good first size; growing a vector of records costs moves and page faults.
    std::vector<NodeModel> nodes;
    nodes.reserve(lastListSize.load(std::memory_order_relaxed));
    size_t skipped = 0;
    // Decoded straight from the engine's row: the raw pair is never copied.
    zumErr::Err err = ScanStoredNodes([&](std::string_view value) {
        if (!Decodes(value, nodes.emplace_back())) {
            nodes.pop_back();
            ++skipped;
        }
    });
    if (err) {
        nodes.clear();
        skipped = 0;
    }
    lastListSize.store(nodes.size(), std::memory_order_relaxed);
    ReportScan(err, skipped, "[SdbGetNodeList]");
    return nodes;
}

bool SdbScanNodeList(const std::function<void(const NodeModel&)>& each) {
    // Decoding over the previous node keeps its strings' room, so a long list
    // costs no allocation per node. Every field of NodeModel is a listed JSON
    // field, so nothing of the previous node survives a decode.
    NodeModel node;
    size_t skipped = 0;
    zumErr::Err err = ScanStoredNodes([&](std::string_view value) {
        if (!Decodes(value, node)) {
            ++skipped;
            return;
        }
        each(node);
    });
    if (err) skipped = 0;
    ReportScan(err, skipped, "[SdbScanNodeList]");
    return !err;
}

std::string SdbSetServer(NodeModel node) {
    if (node.NodeName.empty()) node.NodeName = SdbGetDefaultServerName();
    std::string json;
    if (auto err = zumErr::PanicToError([&] { json = zumJsonLib::MustMarshalToString(node); })) {
        return err->Text();
    }
    if (DiskAlertDeferred()) return std::string(kNotWrittenAfterFailure);
    zumSqlite3::Db* db = ServerDb();
    if (!db) return std::string(kServerDbNotOpen);
    return db->Set(k1ServerRecord, node.ManagerKey, json);
}

std::string SdbSetServers(std::vector<NodeModel> nodes) {
    std::vector<zumSqlite3::KeyValuePair> pairs;
    pairs.reserve(nodes.size());
    for (NodeModel& node : nodes) {
        if (node.NodeName.empty()) node.NodeName = SdbGetDefaultServerName();
        std::string json;
        if (auto err =
                zumErr::PanicToError([&] { json = zumJsonLib::MustMarshalToString(node); })) {
            return err->Text();
        }
        pairs.push_back({std::move(node.ManagerKey), std::move(json)});
    }
    if (pairs.empty()) return "";
    if (DiskAlertDeferred()) return std::string(kNotWrittenAfterFailure);
    zumSqlite3::Db* db = ServerDb();
    if (!db) return std::string(kServerDbNotOpen);
    zumErr::Err err =
        zumErr::PanicToError([&] { db->MustMulitSet(k1ServerRecord, std::move(pairs)); });
    return err ? err->Text() : "";
}

void SdbDeleteNode(std::string_view managerKey) {
    if (DiskAlertDeferred()) return;
    zumSqlite3::Db* db = ServerDb();
    if (!db) return showScriptAlertMsg(kServerDbNotOpen);
    std::string err = db->Delete(k1ServerRecord, managerKey);
    // The health entry after the record. A failure of either ends the process;
    // an entry left behind is shown for no node, and should the node be added
    // again its first check replaces it.
    if (err.empty()) err = db->Delete(k1NodeHealth, managerKey);
    showScriptAlertMsg(err);
}

void SdbUpdateTime(std::string_view managerKey, const std::string& timeText) {
    UpdateOneField(managerKey, [&](NodeModel& n) { n.UpdateTime = timeText; });
}

void SdbUpdateStatus(std::string_view managerKey, bool active) {
    UpdateOneField(managerKey, [&](NodeModel& n) { n.Active = active; });
}

void SdbUpdateConnetKey(std::string_view managerKey, const std::string& nodeKey) {
    UpdateOneField(managerKey, [&](NodeModel& n) { n.NodeKey = nodeKey; });
}

void SdbUpdatePublicStatus(std::string_view managerKey, bool isPublic) {
    UpdateOneField(managerKey, [&](NodeModel& n) { n.Public = isPublic; });
}

}  // namespace store
