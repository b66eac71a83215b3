// The engine binding: one SQLCipher connection, statements with byte-string
// arguments, rows handed back as byte strings. Every engine call on a
// connection runs under that connection's lock; callbacks run outside it,
// except RespViewCb.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zumSqlite3/zumSqlite3.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zumSqlite3::sqlite3 {

struct QueryRespStatus {
    uint64_t AffectedRows = 0;
    uint64_t LastInsertId = 0;
};

struct QueryReq {
    std::string Query;
    // Bound in order as BLOBs; the bytes must outlive the Query call.
    std::vector<std::string_view> Args;
    std::function<void(const std::vector<std::string>& names)> ColumnsCb;
    std::function<void(const QueryRespStatus& status)> RespStatusCb;
    // The row may be moved from.
    std::function<void(std::vector<std::string>& row)> RespDataCb;
    // Used instead of RespDataCb when set: the row's columns as views into the
    // engine's own buffers, so nothing is copied for rows read once. Runs
    // under the connection's lock (the views end with the step): it must not
    // use this connection. Borrowed: the callable must outlive the Query call.
    std::optional<FunctionRef<void(std::span<const std::string_view> row)>> RespViewCb;
    // 0 asks the engine.
    int ColumnCount = 0;
    // The prepared statement is kept on the connection for the next query of
    // the same text, which then skips preparing it (statements run often).
    bool KeepPrepared = false;
};

class Conn {
  public:
    explicit Conn(::sqlite3* handle) : db_(handle) {}
    ~Conn();
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;

  private:
    friend std::string Query(Conn& conn, const QueryReq& req, bool* delivered);
    friend std::string Close(Conn& conn);

    // Tests see the text of every statement about to run; nullptr stops it.
    void SetQueryObserverForTest(std::function<void(const std::string& sql)> observer);
    friend class StmtGuard;

    // The kept statements (QueryReq::KeepPrepared), under mu_: a statement is
    // taken out while a query runs it and put back reset, so no two queries
    // share one; all are finalized before the connection closes.
    static constexpr size_t kMaxKept = 8;
    ::sqlite3_stmt* TakeKept(const std::string& sql);
    void Keep(const std::string& sql, ::sqlite3_stmt* stmt);
    void FinalizeKept();

    // The engine lock: guards db_, kept_ and every engine call on them. Last
    // in the lock order; let go while callbacks run, except RespViewCb.
    std::mutex mu_;
    ::sqlite3* db_;  // nullptr once closed
    std::vector<std::pair<std::string, ::sqlite3_stmt*>> kept_;
};

struct NewDbResp {
    std::shared_ptr<Conn> Connection;
    std::string Err;
};

// busyTimeoutMs 0 means 5000.
NewDbResp NewDb(bool inMemory, const std::string& path, int busyTimeoutMs);
// Gives an error text, empty on success. delivered, when given, is set once a
// row has been handed to RespDataCb or RespViewCb.
std::string Query(Conn& conn, const QueryReq& req, bool* delivered = nullptr);
std::string Close(Conn& conn);

// Tests see the text of every statement about to run; nullptr stops it.
void SetQueryObserverForTest(std::function<void(const std::string& sql)> observer);

}  // namespace zumSqlite3::sqlite3
