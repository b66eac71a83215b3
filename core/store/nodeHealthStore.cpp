#include "store/diskAlert.h"
#include "store/serverDb.h"
#include "store/store.h"
#include "zumLog/zumLog.h"

namespace store {

void SdbSetNodeHealth(std::string_view managerKey, const NodeHealth& health) {
    // The record's existence and the write are one step against a removal.
    auto lock = LockNodeRecords();
    if (!SdbGetNodeByKey(managerKey).Err.empty()) return;
    std::string json;
    if (zumErr::PanicToError([&] { json = zumJsonLib::MustMarshalToString(health); })) return;
    if (DiskAlertDeferred()) return;
    if (zumSqlite3::Db* db = ServerDb()) db->Set(k1NodeHealth, managerKey, json);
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
            if (zumErr::PanicToError([&] { zumJsonLib::MustUnmarshalIntoNew(value, health); })) {
                ++skipped;
                return;
            }
            out.emplace(std::string(key), std::move(health));
        });
    });
    if (err) {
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
