#include "zumSqlite3/sqlite3/binding.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <string>

namespace zumSqlite3::sqlite3 {
namespace {

constexpr int kDefaultBusyTimeoutMs = 5000;

// With a handle the text describes the connection's latest failure, so it has to be read before
// another engine call replaces it.
std::string CodeText(::sqlite3* db, int rc) {
    return std::to_string(rc) + " " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

// Lets "SELECT 1; " through and refuses "SELECT 1; SELECT 2". A trailing comment counts as text
// too.
bool OnlySpace(const char* text) {
    if (!text) return true;
    for (; *text; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') return false;
    }
    return true;
}

std::mutex observerMu;  // guards observer
std::function<void(const std::string&)> observer;

void Observe(const std::string& sql) {
    std::function<void(const std::string&)> copy;
    {
        std::lock_guard lock(observerMu);
        // Calling a copy keeps observerMu free, so the observer may run queries or replace itself.
        copy = observer;
    }
    if (copy) copy(sql);
}

// Engine initialisation runs once; its outcome is what every later open sees.
int InitRc() {
    static const int rc = [] {
        // Without this, a connection's first read carves a block for 100 pages (440 KB) and
        // writes into every one, so it stays resident however few pages the database has;
        // pages are then taken one at a time as the cache fills. Refused (and harmless) when
        // something else in the process started the engine first.
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        return sqlite3_initialize();
    }();
    return rc;
}

// A connection that was not configured completely is closed before the error goes back.
NewDbResp Fail(::sqlite3* handle, std::string text) {
    // A failed open can still hand out a handle that must be closed. The error text was built
    // before this call, so closing cannot change it.
    if (handle) sqlite3_close(handle);
    return NewDbResp{nullptr, std::move(text)};
}

// The binding relies on SQLCipher's pragmas; a plain SQLite engine loaded by
// mistake would silently ignore the key, so it is refused here.
std::string CheckCipherEngine(Conn& conn) {
    std::string version;
    QueryReq req;
    req.Query = "PRAGMA cipher_version";
    req.RespDataCb = [&](std::vector<std::string>& row) {
        if (!row.empty() && version.empty()) version = row[0];
    };
    std::string err = Query(conn, req);
    if (!err.empty()) return "q7vh3kd2mx engine does not answer PRAGMA cipher_version: " + err;
    if (version.empty()) return "q7vh3kd2mx engine does not answer PRAGMA cipher_version";
    return "";
}

}  // namespace

// Finalizes its statement under the connection lock. Declared before the
// lock in Query so that it runs after the lock was let go.
class StmtGuard {
  public:
    explicit StmtGuard(Conn& conn) : conn_(conn) {}
    // Takes the lock itself: std::mutex is not recursive, so running this while Query still held
    // it would deadlock.
    ~StmtGuard() {
        if (!stmt) return;
        std::lock_guard lock(conn_.mu_);
        sqlite3_finalize(stmt);
    }
    StmtGuard(const StmtGuard&) = delete;
    StmtGuard& operator=(const StmtGuard&) = delete;

    sqlite3_stmt* stmt = nullptr;

  private:
    Conn& conn_;
};

Conn::~Conn() {
    FinalizeKept();
    if (db_) sqlite3_close_v2(db_);
}

NewDbResp NewDb(bool inMemory, const std::string& path, int busyTimeoutMs) {
    if (int rc = InitRc(); rc != SQLITE_OK)
        return Fail(nullptr, "janvcb9ey5 " + std::to_string(rc));
    ::sqlite3* handle = nullptr;
    const std::string name = inMemory ? ":memory:" : path;
    // NOMUTEX switches off the engine's own locking of the connection, which makes Conn::mu_ the
    // only thing that serialises calls on it.
    int rc =
        sqlite3_open_v2(name.c_str(), &handle,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return Fail(handle, "yrs42vdqts " + std::to_string(rc));
    if (!handle) return Fail(nullptr, "jg2jtzbarh");
    rc = sqlite3_extended_result_codes(handle, 1);
    if (rc != SQLITE_OK) return Fail(handle, "nfxqrhzhqc " + CodeText(handle, rc));
    // A negative time-out is passed through and makes the engine report a busy database at once.
    rc = sqlite3_busy_timeout(handle, busyTimeoutMs == 0 ? kDefaultBusyTimeoutMs : busyTimeoutMs);
    if (rc != SQLITE_OK) return Fail(handle, "hsqcwp8h5p " + CodeText(handle, rc));

    // From here the Conn owns the handle, so a failure goes through Close rather than Fail, which
    // would close it a second time.
    auto conn = std::make_shared<Conn>(handle);
    if (std::string err = CheckCipherEngine(*conn); !err.empty()) {
        Close(*conn);
        return NewDbResp{nullptr, err};
    }
    return NewDbResp{conn, ""};
}

void SetQueryObserverForTest(std::function<void(const std::string& sql)> next) {
    std::lock_guard lock(observerMu);
    observer = std::move(next);
}

sqlite3_stmt* Conn::TakeKept(const std::string& sql) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->first == sql) {
            sqlite3_stmt* stmt = it->second;
            kept_.erase(it);
            return stmt;
        }
    }
    return nullptr;
}

void Conn::Keep(const std::string& sql, sqlite3_stmt* stmt) {
    // Reset, a statement holds no read snapshot and no lock; its bound
    // arguments pointed into the caller's bytes.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // Two queries of one text that ran side by side (RespDataCb lets go of
    // the lock) bring back two statements: one is enough.
    for (const auto& kept : kept_) {
        if (kept.first == sql) {
            sqlite3_finalize(stmt);
            return;
        }
    }
    if (kept_.size() >= kMaxKept) {
        sqlite3_finalize(kept_.front().second);
        kept_.erase(kept_.begin());
    }
    kept_.emplace_back(sql, stmt);
}

void Conn::FinalizeKept() {
    for (auto& [sql, stmt] : kept_)
        sqlite3_finalize(stmt);
    kept_.clear();
}

std::string Query(Conn& conn, const QueryReq& req, bool* delivered) {
    Observe(req.Query);
    StmtGuard guard(conn);
    std::unique_lock lock(conn.mu_);
    if (!conn.db_) return "tfyjvsyw2g";

    // A kept statement was checked when it was first prepared.
    bool reused = false;
    if (req.KeepPrepared) {
        guard.stmt = conn.TakeKept(req.Query);
        reused = guard.stmt != nullptr;
    }
    if (!guard.stmt) {
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(conn.db_, req.Query.data(), int(req.Query.size()), &guard.stmt,
                                    &tail);
        if (rc != SQLITE_OK) return "znnsuywp72 " + CodeText(conn.db_, rc);
        if (!OnlySpace(tail)) return "desfgdu59n";
        if (!guard.stmt) return "";  // an empty statement
    }

    static const char kEmpty[1] = {0};
    auto bind = [&]() -> std::string {
        for (size_t i = 0; i < req.Args.size(); ++i) {
            std::string_view arg = req.Args[i];
            // A null pointer would bind NULL; an empty value is a zero-length BLOB.
            int rc = sqlite3_bind_blob(guard.stmt, int(i + 1), arg.empty() ? kEmpty : arg.data(),
                                       int(arg.size()), SQLITE_STATIC);
            if (rc != SQLITE_OK) return "znnsuywp72 " + CodeText(conn.db_, rc);
        }
        return "";
    };
    if (std::string err = bind(); !err.empty()) return err;

    const int columns = req.ColumnCount > 0 ? req.ColumnCount : sqlite3_column_count(guard.stmt);
    if (req.ColumnsCb) {
        std::vector<std::string> names;
        for (int i = 0; i < columns; ++i) {
            const char* n = sqlite3_column_name(guard.stmt, i);
            names.emplace_back(n ? n : "");
        }
        lock.unlock();
        req.ColumnsCb(names);
        lock.lock();
        if (!conn.db_) return "tfyjvsyw2g";
    }

    std::vector<std::string_view> views(req.RespViewCb ? size_t(std::max(columns, 0)) : 0);
    for (bool firstStep = true;; firstStep = false) {
        int rc = sqlite3_step(guard.stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW && firstStep && reused) {
            // A kept statement meets on its first step what preparing would
            // have met (a table dropped since, a damaged file; the engine
            // prepares it again itself): the call goes on with a statement of
            // its own, so that the outcome is what it would be had none been kept.
            sqlite3_finalize(guard.stmt);
            guard.stmt = nullptr;
            reused = false;
            const char* tail = nullptr;
            rc = sqlite3_prepare_v2(conn.db_, req.Query.data(), int(req.Query.size()), &guard.stmt,
                                    &tail);
            if (rc != SQLITE_OK) return "znnsuywp72 " + CodeText(conn.db_, rc);
            if (std::string err = bind(); !err.empty()) return err;
            rc = sqlite3_step(guard.stmt);
            if (rc == SQLITE_DONE) break;
        }
        if (rc != SQLITE_ROW) {
            return (firstStep ? "znnsuywp72 " : "hue5scz2dw ") + CodeText(conn.db_, rc);
        }
        if (req.RespViewCb) {
            for (int i = 0; i < columns; ++i) {
                const void* data = sqlite3_column_blob(guard.stmt, i);
                int bytes = sqlite3_column_bytes(guard.stmt, i);
                views[size_t(i)] =
                    data && bytes > 0
                        ? std::string_view(static_cast<const char*>(data), size_t(bytes))
                        : std::string_view();
            }
            if (delivered) *delivered = true;
            (*req.RespViewCb)(views);
            continue;
        }
        if (!req.RespDataCb) continue;
        std::vector<std::string> row(size_t(columns > 0 ? columns : 0));
        for (int i = 0; i < columns; ++i) {
            const void* data = sqlite3_column_blob(guard.stmt, i);
            int bytes = sqlite3_column_bytes(guard.stmt, i);
            if (data && bytes > 0)
                row[size_t(i)].assign(static_cast<const char*>(data), size_t(bytes));
        }
        lock.unlock();
        if (delivered) *delivered = true;
        req.RespDataCb(row);
        lock.lock();
        if (!conn.db_) return "tfyjvsyw2g";
    }

    if (req.RespStatusCb) {
        QueryRespStatus status{uint64_t(sqlite3_changes(conn.db_)),
                               uint64_t(sqlite3_last_insert_rowid(conn.db_))};
        lock.unlock();
        req.RespStatusCb(status);
        lock.lock();
        if (!conn.db_) return "";
    }
    if (req.KeepPrepared) {
        conn.Keep(req.Query, guard.stmt);
        guard.stmt = nullptr;
    }
    return "";
}

std::string Close(Conn& conn) {
    std::lock_guard lock(conn.mu_);
    if (!conn.db_) return "tfyjvsyw2g";
    conn.FinalizeKept();
    // close_v2 lets statements that another thread still steps finish their finalize.
    int rc = sqlite3_close_v2(conn.db_);
    if (rc != SQLITE_OK) return "pveze8cy8g " + CodeText(conn.db_, rc);
    conn.db_ = nullptr;
    return "";
}

}  // namespace zumSqlite3::sqlite3
