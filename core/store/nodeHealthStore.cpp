/*
 * Writes and reads the watchdog check outcomes kept beside the node records. Writing filters the
 * entries down to nodes still stored and saves them in one call under the record lock; reading
 * scans the whole key group into a map. A failed write is only logged, while a failed read goes to
 * the disk-storage alert.
 */
#include "store/diskAlert.h"
#include "store/serverDb.h"
#include "store/store.h"
#include "zumLog/zumLog.h"

namespace store {

void SdbSetNodeHealths(const std::vector<std::pair<std::string, NodeHealth>>& entries) {
    // Whether each node is stored, and the write, are one step against a removal.
    auto lock = LockNodeRecords();
    std::vector<zumSqlite3::KeyValuePair> pairs;
    pairs.reserve(entries.size());
    for (const auto& [managerKey, health] : entries) {
        // Skips a node whose record is missing, and also one whose record cannot be read or
        // decoded.
        if (!SdbGetNodeByKey(managerKey).Err.empty()) continue;
        std::string json;
        const NodeHealth& record = health;  // clang before 16 cannot capture a structured binding
        // An entry that cannot be turned into JSON drops out alone; the others are still written.
        if (zumErr::PanicToError([&] { json = zumJsonLib::MustMarshalToString(record); })) continue;
        pairs.push_back({managerKey, std::move(json)});
    }
    // The reads above may have recorded a storage failure under this lock, after which nothing
    // more may be written.
    if (pairs.empty() || DiskAlertDeferred()) return;
    zumSqlite3::Db* db = ServerDb();
    if (!db) return;
    if (auto err =
            zumErr::PanicToError([&] { db->MustMulitSet(k1NodeHealth, std::move(pairs)); })) {
        zumLog::Log("[SdbSetNodeHealths] not written:", err->Text());
    }
}

std::map<std::string, NodeHealth, std::less<>> SdbGetNodeHealthMap() {
    std::map<std::string, NodeHealth, std::less<>> out;
    size_t skipped = 0;
    zumSqlite3::MustGetRangeRequest req;
    req.K1 = std::string(k1NodeHealth);
    zumErr::Err err = zumErr::PanicToError([&] {
        zumSqlite3::Db* db = ServerDb();
        if (!db) throw zumErr::Error(std::string(kServerDbNotOpen));
        db->MustScanRange(req, [&](std::string_view key, std::string_view value) {
            NodeHealth health;
            // Caught per entry, so one bad value does not end the scan.
            if (zumErr::PanicToError([&] { zumJsonLib::MustUnmarshalIntoNew(value, health); })) {
                ++skipped;
                return;
            }
            out.emplace(std::string(key), std::move(health));
        });
    });
    if (err) {
        // Entries read before the failure are dropped, so a partial map is never returned.
        out.clear();
        showScriptAlertMsg(err->Text());
        return out;
    }
    // Not the key: it carries the node's pre-shared key.
    if (skipped > 0)
        zumLog::Log("[SdbGetNodeHealthMap] skipped entries that do not decode:", skipped);
    return out;
}

}  // namespace store
