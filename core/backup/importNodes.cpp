#include "backup/backup.h"
#include "backup/backupContent.h"
#include "backup/backupFile.h"
#include "backup/backupTexts.h"
#include "backup/mergePlan.h"
#include "store/diskAlert.h"
#include "store/serverDb.h"
#include "store/store.h"
#include "zumJsonLib/zumJsonLib.h"

namespace backup {
namespace {

// Reads what is stored, decides the merge and writes it, all inside one
// transaction. Runs on the transaction's own connection: the store's calls
// would wait for it.
MergePlan MustMergeInto(zumSqlite3::Tx& tx, std::vector<store::NodeModel> incoming) {
    StoredNodes stored;
    store::NodeModel node;
    zumSqlite3::MustGetRangeRequest all;
    all.K1 = std::string(store::k1ServerRecord);
    tx.MustScanRange(all, [&](std::string_view key, std::string_view value) {
        stored.Keys.emplace(key);
        // A record that does not decode keeps its key; the list skips it too.
        if (zumErr::PanicToError([&] { zumJsonLib::MustUnmarshalIntoNew(value, node); })) return;
        stored.Names.insert(node.NodeName);
        stored.AnySelected = stored.AnySelected || node.IsSelected;
    });

    MergePlan plan = PlanMerge(std::move(stored), std::move(incoming));
    std::vector<zumSqlite3::KeyValuePair> pairs;
    pairs.reserve(plan.ToAdd.size());
    for (const store::NodeModel& add : plan.ToAdd)
        pairs.push_back({add.ManagerKey, zumJsonLib::MustMarshalToString(add)});
    tx.MustMulitSet(store::k1ServerRecord, std::move(pairs));
    return plan;
}

ImportResult Refused(std::string msg) {
    return ImportResult{std::move(msg), 0, 0};
}

}  // namespace

ImportResult ImportNodes(const std::string& path, std::string passphrase) {
    zumSealedFile::WipeAtEnd wipePassphrase(passphrase);

    FileRead file = ReadBackupFile(path, kMaxBackupBytes);
    if (!file.Msg.empty()) return Refused(std::move(file.Msg));
    // The key derivation takes its time here, with no core lock held.
    zumSealedFile::Opened opened = zumSealedFile::Open(file.Bytes, passphrase);
    if (opened.Result != zumSealedFile::Failure::None) {
        return Refused(OpenFailureText(opened.Result, opened.Version));
    }
    zumSealedFile::WipeAtEnd wipeContent(opened.Content);
    DecodedContent decoded = DecodeContent(opened.Content);
    if (!decoded.Err.empty()) return Refused("The backup file is damaged: " + decoded.Err + ".");

    // Under the record lock, so that no add or rename of this process comes
    // between what the merge reads and what it writes; the transaction keeps
    // other processes out.
    auto lock = store::LockNodeRecords();
    if (store::DiskAlertDeferred()) return Refused(std::string(store::kNotWrittenAfterFailure));
    zumSqlite3::Db* db = store::ServerDb();
    if (!db) return Refused(std::string(store::kServerDbNotOpen));
    MergePlan plan;
    zumErr::Err err = zumErr::PanicToError([&] {
        db->MustInTransaction(
            [&](zumSqlite3::Tx& tx) { plan = MustMergeInto(tx, std::move(decoded.Nodes)); });
    });
    if (err) return Refused("The nodes could not be stored, nothing was imported: " + err->Text());
    return ImportResult{"", int64_t(plan.ToAdd.size()), plan.Skipped};
}

}  // namespace backup
