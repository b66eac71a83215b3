// Byte-string keys and values in named groups (K1 names), one table a group,
// inside one SQLCipher database file. Must... operations throw zumErr::Error;
// the others return an error text, empty on success.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zumErr/zumErr.h"

namespace zumSqlite3 {

// A callable borrowed for the length of one call, for callbacks run once a
// row: one indirect call each, where a std::function adds its own hop. It
// refers to the callable it was made from, which must outlive it (a lambda
// written in the call's arguments does).
template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
  public:
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> &&
             std::is_invocable_r_v<R, F&, Args...>)
        FunctionRef(F&& f)  // implicit: made from the lambdas written in calls
        : callable_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* callable, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(callable))(
                  std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return call_(callable_, std::forward<Args>(args)...); }

  private:
    void* callable_;
    R (*call_)(void*, Args...);
};

struct NewDbRequest {
    std::string FilePath;  // made absolute; missing parent folders are created
    bool EmptyDatabaseIfDatabaseCorrupt = false;
    bool UsingMemory = false;
    bool UsingWALFull = false;                     // WAL + FULL
    bool HighPerformanceModeWithDataLoss = false;  // OFF + OFF, wins over UsingWALFull
    std::string JournalMode;                       // "OFF", "WAL" or "DELETE" (empty)
    std::string Synchronous;                       // "OFF", "FULL" (empty) or "NORMAL"
    std::function<void()> DatabaseCorruptCallback;
    std::string EncryptPskString;  // keys the database when not empty
    bool SkipBcCheck = false;      // skips the legacy-layout migration
    // The connection's page cache in KiB; 0 keeps the engine's 2 MiB. Pages
    // are only held once read, so a small database costs no more.
    int CacheSizeKiB = 0;
};

struct KeyValuePair {
    std::string Key;
    std::string Value;
    bool operator==(const KeyValuePair&) const = default;
};

// An empty bound adds no condition.
struct MustGetRangeRequest {
    std::string K1;
    bool IsDescOrder = false;
    std::string MinValue;
    std::string MaxValue;
    std::string MinValueNotInclude;
    std::string MaxValueNotInclude;
    std::string Prefix;
    int64_t Limit = 0;  // no limit when 0 or less
};

struct GetResp {
    std::string Value;  // empty when the key or its table is missing
    std::string Err;
};

namespace sqlite3 {
class Conn;
}
class Tx;

class Db {
  public:
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    GetResp Get(std::string_view k1, std::string_view key);
    std::string Set(std::string_view k1, std::string_view key, std::string_view value);
    std::string Delete(std::string_view k1, std::string_view key);
    std::vector<KeyValuePair> MustGetRange(const MustGetRangeRequest& req);
    // The rows of MustGetRange one by one, as views valid only during the call,
    // for callers that keep something other than the raw bytes. The scan holds
    // the connection throughout: row must not use this Db. What row throws
    // ends the scan and reaches the caller.
    using RangeRowCb = std::function<void(std::string_view key, std::string_view value)>;
    void MustScanRange(const MustGetRangeRequest& req, const RangeRowCb& row);
    // MustScanRange for callers that need only the values: the engine reads
    // no key for them, and each row costs one indirect call.
    void MustScanRangeValues(const MustGetRangeRequest& req,
                             FunctionRef<void(std::string_view value)> row);
    void MustMulitSet(std::string_view k1, std::vector<KeyValuePair> pairs);
    void MustMulitSetMap(std::string_view k1,
                         const std::unordered_map<std::string, std::string>& m);
    void MustDeleteK1(std::string_view k1);

    // Runs body as one transaction (BEGIN IMMEDIATE ... COMMIT) on a
    // connection of its own: its writes land together or not at all, and no
    // other statement of this process or another one lands between its reads
    // and its writes. What body throws, or a failed statement, rolls it all
    // back and reaches the caller. Writes through this Db wait for the
    // transaction (up to the busy time-out), so body must not use this Db
    // itself, nor wait for a thread that does. File-backed databases only; a
    // keyed one that is not in WAL mode must have been written once first.
    void MustInTransaction(const std::function<void(Tx&)>& body);

    // The request as settled at open: absolute path, modes filled in.
    const NewDbRequest& Request() const;

    struct State;

  private:
    explicit Db(std::unique_ptr<State> state);
    friend std::unique_ptr<Db> MustNewDb(NewDbRequest req);

    std::unique_ptr<State> s_;
};

// The statements of one transaction of Db::MustInTransaction; valid only
// during its body.
class Tx {
  public:
    Tx(const Tx&) = delete;
    Tx& operator=(const Tx&) = delete;

    // As Db::MustScanRange, inside the transaction.
    void MustScanRange(const MustGetRangeRequest& req, const Db::RangeRowCb& row);
    // As Db::MustMulitSet (a missing table is created), inside the transaction.
    void MustMulitSet(std::string_view k1, std::vector<KeyValuePair> pairs);

  private:
    friend class Db;
    Tx(Db::State& s, sqlite3::Conn& conn) : s_(s), conn_(conn) {}

    Db::State& s_;
    sqlite3::Conn& conn_;
};

// Opens or creates, configures and migrates the database.
std::unique_ptr<Db> MustNewDb(NewDbRequest req);

// Bulk-write buffer: pairs collect per K1 and are written by one background
// writer, in the order handed over.
class Msb {
  public:
    explicit Msb(Db& db);
    ~Msb();  // stops the writer; a pending write error is logged
    Msb(const Msb&) = delete;
    Msb& operator=(const Msb&) = delete;

    void Set(std::string_view k1, std::string_view key, std::string_view value);
    // Writes everything buffered and waits for it; raises the first write error of the writer.
    void MustFlush();
    void MustClose();

  private:
    class Writer;
    std::unique_ptr<Writer> writer_;
    std::mutex mu_;  // guards pending_ and orders hand-overs to the writer
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> pending_;
};

bool IsErrorDatabaseCorrupt(std::string_view errText);
// Deletes the file and its -shm, -wal and -journal companions; missing ones are fine.
std::string DeleteSqliteDbFileByPath(const std::string& path);

}  // namespace zumSqlite3
