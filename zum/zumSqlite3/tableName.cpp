/*
 * A K1 name becomes an SQL table name here by way of hex, so arbitrary bytes are usable in a
 * statement. MustGetEscapedTableName adds backticks and caches the result, and CreateTableSql
 * expects that escaped form.
 */
#include "zumSqlite3/dbState.h"

namespace zumSqlite3 {
namespace {

// Beyond this many cached names the cache starts over.
constexpr size_t kMaxCachedTableNames = 10000;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string HexEncode(std::string_view bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The unsigned type matters: a negative char would give a negative index. Byte 0xe9 becomes
    // "e9".
    for (unsigned char b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0f]);
    }
    return out;
}

std::string MustHexDecode(std::string_view hex) {
    if (hex.size() % 2 != 0) throw zumErr::Error("encoding/hex: odd length hex string");
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexValue(hex[i]);
        int lo = HexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) throw zumErr::Error("encoding/hex: invalid byte in hex string");
        // "7a" gives 7 and 10, and 7 << 4 | 10 is 122, the letter z.
        out.push_back(char(hi << 4 | lo));
    }
    return out;
}

// SQLite ignores case in table names; hex keeps "a" (zum_61) and "A" (zum_41) apart.
std::string TableNameOf(std::string_view k1) {
    return "zum_" + HexEncode(k1);
}

std::string CreateTableSql(const std::string& escapedTable) {
    return "CREATE TABLE IF NOT EXISTS " + escapedTable +
           " (k BLOB Primary Key,v BLOB) WITHOUT ROWID";
}

std::string Db::State::MustGetEscapedTableName(std::string_view k1) {
    if (k1.empty()) throw zumErr::Error("[getEscapedTableName] k1==\"\"");
    std::string key(k1);
    std::lock_guard lock(tableMu);
    if (auto it = tableNames.find(key); it != tableNames.end()) return it->second;
    // Clearing loses nothing, since names can be recomputed, and callers hold copies.
    if (tableNames.size() > kMaxCachedTableNames) tableNames.clear();
    std::string escaped = "`" + TableNameOf(k1) + "`";
    tableNames.emplace(std::move(key), escaped);
    return escaped;
}

}  // namespace zumSqlite3
