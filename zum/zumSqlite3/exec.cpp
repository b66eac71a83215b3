/*
 * Runs SQL on the database's current connection and decides when a failed statement is worth
 * another try. Run deals with a connection that was swapped during the call; Exec and SetExec
 * build on it, pass errors to HandleCorrupt and repeat the statement after a wipe. SetExec also
 * creates a missing table.
 */
#include "zumSqlite3/dbState.h"

namespace zumSqlite3 {
namespace {

constexpr int kExecAttempts = 2;
constexpr int kSetExecAttempts = 3;

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace

// Returns the connection used along with the error, so that HandleCorrupt can tell which
// connection failed.
RunResult Db::State::Run(const sqlite3::QueryReq& req) {
    bool delivered = false;
    for (;;) {
        std::shared_ptr<sqlite3::Conn> conn = CurrentConn();
        if (!conn) return RunResult{"tfyjvsyw2g", nullptr};
        std::string err = sqlite3::Query(*conn, req, &delivered);
        // Once a row has reached the callback, a second run would hand it over twice, so the
        // closed-connection error goes back instead.
        if (err != "tfyjvsyw2g" || delivered) return RunResult{std::move(err), std::move(conn)};
        // A wipe closes the connection before it opens the next one; wait for
        // it to end and run on the new connection instead of failing.
        { std::lock_guard wipe(wipeMu); }
        // The same connection is still current, so no replacement came and another round would
        // meet the same closed one.
        if (CurrentConn() == conn) return RunResult{std::move(err), std::move(conn)};
    }
}

std::string Db::State::Exec(const std::string& sql) {
    std::string last;
    for (int attempt = 0; attempt < kExecAttempts; ++attempt) {
        sqlite3::QueryReq req;
        req.Query = sql;
        RunResult r = Run(req);
        if (r.Err.empty()) return "";
        last = r.Err;
        bool wiped = false;
        if (auto e = zumErr::PanicToError([&] { wiped = HandleCorrupt(r.Err, r.Used); })) {
            return e->Text();
        }
        if (!wiped) return r.Err;
    }
    return "[exec]try too many times sql:[" + sql + "] err:[" + last + "]";
}

// The bytes behind args must stay alive through every attempt, since each one binds the same views
// again.
std::string Db::State::SetExec(const std::string& table, const std::string& sql,
                               std::vector<std::string_view> args) {
    // A wipe that fails ends the attempts with its own text.
    auto wipedAfter = [this](const RunResult& r, std::string& failure) {
        bool wiped = false;
        if (auto e = zumErr::PanicToError([&] { wiped = HandleCorrupt(r.Err, r.Used); })) {
            failure = e->Text();
        }
        return wiped;
    };

    std::string last;
    // Three attempts cover a wipe followed by a missing table: the first ends in the wipe, the
    // second creates the table, the third writes.
    for (int attempt = 0; attempt < kSetExecAttempts; ++attempt) {
        sqlite3::QueryReq req;
        req.Query = sql;
        req.Args = args;
        RunResult r = Run(req);
        if (r.Err.empty()) return "";
        last = r.Err;
        std::string failure;
        if (wipedAfter(r, failure)) continue;
        if (!failure.empty()) return "err: " + failure + " sql: " + sql;
        if (!Contains(r.Err, "no such table:")) return "err: " + r.Err + " sql: " + sql;

        sqlite3::QueryReq create;
        create.Query = CreateTableSql(table);
        RunResult c = Run(create);
        if (c.Err.empty()) continue;
        if (wipedAfter(c, failure)) continue;
        if (!failure.empty()) return "err: " + failure + " sql: " + sql;
        return "err: " + c.Err + " sql: " + sql;
    }
    return "[mustSetExec]try too many times sql: " + sql + " err: " + last;
}

}  // namespace zumSqlite3
