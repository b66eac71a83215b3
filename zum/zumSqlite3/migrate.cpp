#include <utility>

#include "zumSqlite3/dbState.h"

namespace zumSqlite3 {
namespace {

const std::string kTmpK1 = "k1BcTmpTable";

}  // namespace

void MustMigrateLegacyTables(Db& db, Db::State& s) {
    std::vector<std::pair<std::string, std::string>> tables;  // name, CREATE text
    sqlite3::QueryReq req;
    req.Query = "SELECT name,sql FROM SQLITE_MASTER where type='table'";
    req.ColumnCount = 2;
    req.RespDataCb = [&](std::vector<std::string>& row) {
        tables.emplace_back(std::move(row[0]), std::move(row[1]));
    };
    if (RunResult r = s.Run(req); !r.Err.empty()) throw zumErr::Error(r.Err);

    auto mustExec = [&s](const std::string& sql) {
        if (std::string err = s.Exec(sql); !err.empty()) throw zumErr::Error(err);
    };
    for (const auto& [name, createSql] : tables) {
        if (!name.starts_with("zum_") || createSql.find("VARBINARY(255)") == std::string::npos) {
            continue;
        }
        // The decoding also guarantees the name holds only hex digits after "zum_".
        std::string k1 = MustHexDecode(std::string_view(name).substr(4));
        MustGetRangeRequest all;
        all.K1 = k1;
        std::vector<KeyValuePair> rows = db.MustGetRange(all);

        db.MustDeleteK1(kTmpK1);
        // Created up front so that an empty legacy table still has a table to rename.
        mustExec(CreateTableSql(s.MustGetEscapedTableName(kTmpK1)));
        Msb msb(db);
        for (const KeyValuePair& row : rows)
            msb.Set(kTmpK1, row.Key, row.Value);
        msb.MustClose();

        mustExec("DROP TABLE " + name);
        mustExec("ALTER TABLE " + TableNameOf(kTmpK1) + " RENAME TO " + name);
    }
}

}  // namespace zumSqlite3
