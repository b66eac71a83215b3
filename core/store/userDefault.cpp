#include <charconv>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "store/diskAlert.h"
#include "store/serverDb.h"
#include "store/store.h"

namespace store {
namespace {

constexpr std::string_view kUserServerIndex = "UserServerIndex";

// The counter lock (second in the lock order of coreLocks.h): orders the
// read-change-write of UserServerIndex.
std::mutex counterMu;

// A decimal integer with an optional sign; anything else counts as 0 and is reported.
int64_t IndexOrZero(const std::string& text) {
    std::string_view digits = text;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    int64_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
        std::fprintf(stderr, "[SdbGetDefaultServerName] UserServerIndex is not a number: %s\n",
                     text.c_str());
        return 0;
    }
    return n;
}

}  // namespace

zumSqlite3::GetResp ServerGetUserDefault(std::string_view key) {
    zumSqlite3::GetResp got = ServerReadUserDefault(key);
    showScriptAlertMsg(got.Err);
    return got;
}

zumSqlite3::GetResp ServerReadUserDefault(std::string_view key) {
    zumSqlite3::Db* db = ServerDb();
    if (!db) return zumSqlite3::GetResp{"", std::string(kServerDbNotOpen)};
    return db->Get(k1UserDefault, key);
}

std::string ServerSetUserDefault(std::string_view key, std::string_view value) {
    if (DiskAlertDeferred()) return std::string(kNotWrittenAfterFailure);
    zumSqlite3::Db* db = ServerDb();
    std::string err = db ? db->Set(k1UserDefault, key, value) : std::string(kServerDbNotOpen);
    showScriptAlertMsg(err);
    return err;
}

std::string SdbGetDefaultServerName() {
    CoreLock lock(counterMu);
    std::string stored = ServerGetUserDefault(kUserServerIndex).Value;
    const bool absent = stored.empty();
    const std::string index = absent ? std::string("1") : std::move(stored);
    if (absent) ServerSetUserDefault(kUserServerIndex, index);
    int64_t n = IndexOrZero(index);
    // The counter only grows; at the top of the range it stays.
    int64_t next = n == INT64_MAX ? n : n + 1;
    ServerSetUserDefault(kUserServerIndex, std::to_string(next));
    return "Provider node " + index;
}

}  // namespace store
