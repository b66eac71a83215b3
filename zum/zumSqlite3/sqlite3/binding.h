// The engine binding: one SQLCipher connection, statements with byte-string
// arguments, rows handed back as byte strings. Every engine call on a
// connection runs under that connection's lock; callbacks run outside it,
// except RespViewCb.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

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
    // use this connection.
    std::function<void(std::span<const std::string_view> row)> RespViewCb;
    // 0 asks the engine.
    int ColumnCount = 0;
};

class Conn {
  public:
    explicit Conn(::sqlite3* handle) : db_(handle) {}
    ~Conn();
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;

  private:
    friend std::string Query(Conn& conn, const QueryReq& req);
    friend std::string Close(Conn& conn);

    // Tests see the text of every statement about to run; nullptr stops it.
    void SetQueryObserverForTest(std::function<void(const std::string& sql)> observer);
    friend class StmtGuard;

    // The engine lock: guards db_ and every engine call on it. Last in the
    // lock order; let go while callbacks run, except RespViewCb.
    std::mutex mu_;
    ::sqlite3* db_;  // nullptr once closed
};

struct NewDbResp {
    std::shared_ptr<Conn> Connection;
    std::string Err;
};

// busyTimeoutMs 0 means 5000.
NewDbResp NewDb(bool inMemory, const std::string& path, int busyTimeoutMs);
// Gives an error text, empty on success.
std::string Query(Conn& conn, const QueryReq& req);
std::string Close(Conn& conn);

// Tests see the text of every statement about to run; nullptr stops it.
void SetQueryObserverForTest(std::function<void(const std::string& sql)> observer);

}  // namespace zumSqlite3::sqlite3
