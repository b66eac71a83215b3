// Internals shared by the key-value layer's sources.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "zumSqlite3/sqlite3/binding.h"
#include "zumSqlite3/zumSqlite3.h"

namespace zumSqlite3 {

struct RunResult {
    std::string Err;
    // The connection the statement ran on, to tell whether a wipe has replaced it since.
    std::shared_ptr<sqlite3::Conn> Used;
};

struct Db::State {
    // Settled before the Db is shared; read-only afterwards.
    NewDbRequest req;

    // Lock order: wipeMu, then connMu, then a connection's engine lock
    // (sqlite3::Conn); initLevelMu and tableMu are leaves. None of them is held
    // while a caller's callback runs, except RespViewCb and a scan's row
    // callback, which run under the engine lock and must not call back in.

    // The connection lock: guards conn; held only to read or swap the pointer,
    // never across an engine call.
    std::mutex connMu;
    std::shared_ptr<sqlite3::Conn> conn;

    // The wipe lock: serialises corruption wipes with the initialisation they
    // run; a wipe may nest through the initialisation's own pragmas, hence
    // recursive. The corruption callback runs before it is taken.
    std::recursive_mutex wipeMu;

    std::mutex initLevelMu;  // guards initLevel; a leaf
    int initLevel = 3;

    std::mutex tableMu;  // guards tableNames; a leaf
    std::unordered_map<std::string, std::string> tableNames;

    std::shared_ptr<sqlite3::Conn> CurrentConn();
    void ReplaceConn(std::shared_ptr<sqlite3::Conn> next);

    // Opens the connection and sets the key and the modes.
    void MustInit();
    // Calls the corruption callback and, when asked to, wipes and re-initialises.
    // True when the database was wiped (by this call or by another thread since
    // `used` ran). Throws when the wipe or the new initialisation fails.
    bool HandleCorrupt(const std::string& err, const std::shared_ptr<sqlite3::Conn>& used);

    RunResult Run(const sqlite3::QueryReq& req);
    // Argument-free statements: 2 attempts, a wiped database is tried again.
    std::string Exec(const std::string& sql);
    // Writes: 3 attempts, a missing table is created, a wiped database is tried again.
    std::string SetExec(const std::string& table, const std::string& sql,
                        std::vector<std::string_view> args);

    std::string MustGetEscapedTableName(std::string_view k1);
};

// The pragmas that key and configure a fresh connection for req, in order.
std::vector<std::string> MustSettingPragmas(const NewDbRequest& req);
bool FileBacked(const NewDbRequest& req);

// The statement of a range read and the bounds its arguments point into.
struct RangeQuery {
    std::vector<std::string> bounds;
    sqlite3::QueryReq req;
};
// valuesOnly: the statement reads the value column alone.
void BuildRangeQuery(Db::State& s, const MustGetRangeRequest& in, RangeQuery& out,
                     bool valuesOnly = false);
bool IsNoSuchTable(std::string_view err);

// The bulk REPLACE statements for pairs (sorted here by key; the last of
// equal keys stays), at most 499 pairs a statement, handed to run in order
// with their arguments.
void ForEachBulkChunk(
    std::vector<KeyValuePair>& pairs, const std::string& table,
    const std::function<void(const std::string& sql, std::vector<std::string_view> args)>& run);

// Rewrites tables of the older "VARBINARY(255)" layout in the current one, same names.
void MustMigrateLegacyTables(Db& db, Db::State& s);

std::string HexEncode(std::string_view bytes);
// Throws zumErr::Error on an odd length or a non-hex character.
std::string MustHexDecode(std::string_view hex);
// "zum_" + lower-case hex of k1, not escaped.
std::string TableNameOf(std::string_view k1);
std::string CreateTableSql(const std::string& escapedTable);

}  // namespace zumSqlite3
