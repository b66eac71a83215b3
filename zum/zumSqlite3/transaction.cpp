#include <sys/stat.h>

#include "zumSqlite3/dbState.h"

namespace zumSqlite3 {
namespace {

void MustRun(sqlite3::Conn& conn, const sqlite3::QueryReq& req) {
    if (std::string err = sqlite3::Query(conn, req); !err.empty()) throw zumErr::Error(err);
}

void MustRun(sqlite3::Conn& conn, const std::string& sql) {
    sqlite3::QueryReq req;
    req.Query = sql;
    MustRun(conn, req);
}

// A connection set up as the Db's own: the same key and modes.
std::shared_ptr<sqlite3::Conn> MustOpenLike(const NewDbRequest& req) {
    sqlite3::NewDbResp opened = sqlite3::NewDb(false, req.FilePath, 0);
    if (!opened.Err.empty()) throw zumErr::Error("xsea553z38 " + opened.Err);
    try {
        for (const std::string& pragma : MustSettingPragmas(req))
            MustRun(*opened.Connection, pragma);
    } catch (...) {
        sqlite3::Close(*opened.Connection);
        throw;
    }
    return opened.Connection;
}

// The engine keys a database whose file is still empty on the first
// connection that writes it; a second connection writing it first leaves the
// Db's own connection unable to see that write.
bool KeyedAndNeverWritten(const NewDbRequest& req) {
    struct stat st {};
    return !req.EncryptPskString.empty() && req.JournalMode != "WAL" &&
           ::stat(req.FilePath.c_str(), &st) == 0 && st.st_size == 0;
}

}  // namespace

void Db::MustInTransaction(const std::function<void(Tx&)>& body) {
    if (!FileBacked(s_->req)) {
        throw zumErr::Error("[zumSqlite3] a transaction needs a database file");
    }
    if (KeyedAndNeverWritten(s_->req)) {
        throw zumErr::Error("[zumSqlite3] a keyed database is written once before a transaction");
    }
    std::shared_ptr<sqlite3::Conn> conn = MustOpenLike(s_->req);
    struct CloseAtEnd {
        sqlite3::Conn& conn;
        ~CloseAtEnd() { sqlite3::Close(conn); }
    } closeAtEnd{*conn};

    // IMMEDIATE takes the write lock before the first read, so what body read
    // is still true when it writes.
    MustRun(*conn, "BEGIN IMMEDIATE");
    try {
        Tx tx(*s_, *conn);
        body(tx);
        MustRun(*conn, "COMMIT");
    } catch (...) {
        // Closing the connection would roll back as well; this says so at once.
        sqlite3::QueryReq rollback;
        rollback.Query = "ROLLBACK";
        sqlite3::Query(*conn, rollback);
        throw;
    }
}

void Tx::MustScanRange(const MustGetRangeRequest& in, const Db::RangeRowCb& row) {
    RangeQuery range;
    BuildRangeQuery(s_, in, range);
    auto both = [&](std::span<const std::string_view> cells) { row(cells[0], cells[1]); };
    range.req.RespViewCb.emplace(both);
    std::string err = sqlite3::Query(conn_, range.req);
    if (err.empty() || IsNoSuchTable(err)) return;
    throw zumErr::Error(err);
}

void Tx::MustMulitSet(std::string_view k1, std::vector<KeyValuePair> pairs) {
    std::string table = s_.MustGetEscapedTableName(k1);
    MustRun(conn_, CreateTableSql(table));
    ForEachBulkChunk(pairs, table, [&](const std::string& sql, std::vector<std::string_view> args) {
        sqlite3::QueryReq req;
        req.Query = sql;
        req.Args = std::move(args);
        MustRun(conn_, req);
    });
}

}  // namespace zumSqlite3
