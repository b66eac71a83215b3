#include <gtest/gtest.h>

#include <algorithm>

#include "rawDb.h"
#include "support/TempDir.h"
#include "zumSqlite3/zumSqlite3.h"

using zumSqlite3::KeyValuePair;
using zumSqlite3::MustGetRangeRequest;

namespace {

class Kv : public ::testing::Test {
  protected:
    void SetUp() override {
        zumSqlite3::NewDbRequest req;
        req.FilePath = path;
        db = zumSqlite3::MustNewDb(req);
    }
    // Reads the schema over a separate connection and gives "" if the table does not exist. The
    // CAST matters because in SQLite a blob never equals a text value such as name.
    std::string TableSql(const std::string& table) {
        RawDb raw(path);
        auto rows = raw.Rows("SELECT sql FROM sqlite_master WHERE name = CAST(? AS TEXT)", {table});
        return rows.empty() ? "" : rows[0][0];
    }
    // Gives the text of the error fn raised, or "" if it raised none, so an error with an empty
    // text would look like success.
    std::string RaisedBy(const std::function<void()>& fn) {
        auto err = zumErr::PanicToError(fn);
        return err ? err->Text() : "";
    }
    // The order of these members counts: path is built from dir, and db, declared last, is
    // destroyed first, while its folder is still there.
    TempDir dir;
    std::string path = dir / "kv.db";
    std::unique_ptr<zumSqlite3::Db> db;
};

std::vector<std::string> Keys(const std::vector<KeyValuePair>& pairs) {
    std::vector<std::string> keys;
    for (const auto& p : pairs)
        keys.push_back(p.Key);
    return keys;
}

}  // namespace

// Three different states give the same answer, so a caller cannot tell a stored empty value from a
// missing key by Get alone. The raw query shows that the empty value is a real row with a
// zero-length blob, not NULL.
TEST_F(Kv, GetOfAMissingTableKeyOrEmptyValueGivesEmptyWithoutError) {
    auto missingTable = db->Get("never", "k");
    EXPECT_EQ(missingTable.Value, "");
    EXPECT_EQ(missingTable.Err, "");
    ASSERT_EQ(db->Set("g", "empty", ""), "");
    auto missingKey = db->Get("g", "other");
    EXPECT_EQ(missingKey.Value, "");
    EXPECT_EQ(missingKey.Err, "");
    auto empty = db->Get("g", "empty");
    EXPECT_EQ(empty.Value, "");
    EXPECT_EQ(empty.Err, "");

    RawDb raw(path);
    EXPECT_EQ(raw.Rows("SELECT typeof(k), typeof(v), length(v) FROM zum_67"),
              (std::vector<std::vector<std::string>>{{"blob", "blob", "0"}}));
}

TEST_F(Kv, FirstSetCreatesTheTableNamedByTheHexOfK1) {
    // Created after the database is open, so that only the statements of the Set are logged.
    StatementLog log;
    ASSERT_EQ(db->Set("ab", "k", "v"), "");
    // The write is tried first; the table is created only when that fails, and then the same write
    // runs again. A Set into an existing table thus needs no extra statement. 'a' is 61 and 'b' is
    // 62, hence zum_6162.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{
                              "REPLACE INTO `zum_6162` (k, v) VALUES (?, ?)",
                              "CREATE TABLE IF NOT EXISTS `zum_6162` (k BLOB Primary Key,v BLOB) "
                              "WITHOUT ROWID",
                              "REPLACE INTO `zum_6162` (k, v) VALUES (?, ?)",
                          }));
    EXPECT_EQ(TableSql("zum_6162"),
              "CREATE TABLE `zum_6162` (k BLOB Primary Key,v BLOB) WITHOUT ROWID");

    // Six bytes become twelve hex digits, so a NUL, backtick or semicolon in K1 never reaches the
    // SQL text, where the backtick would end the quoted name.
    const std::string binaryK1("\xe4\xb8\xad\x00`;", 6);
    ASSERT_EQ(db->Set(binaryK1, "k", "v"), "");
    EXPECT_NE(TableSql("zum_e4b8ad00603b"), "");
    EXPECT_EQ(db->Get(binaryK1, "k").Value, "v");
}

TEST_F(Kv, SetReplacesAndKeysAreExactBytes) {
    ASSERT_EQ(db->Set("g", "k", "one"), "");
    ASSERT_EQ(db->Set("g", "k", "two"), "");
    ASSERT_EQ(db->Set("g", "k ", "spaced"), "");
    ASSERT_EQ(db->Set("g", std::string("k\0", 2), std::string("\0\xff", 2)), "");
    EXPECT_EQ(db->Get("g", "k").Value, "two");
    EXPECT_EQ(db->Get("g", "k ").Value, "spaced");
    EXPECT_EQ(db->Get("g", std::string("k\0", 2)).Value, std::string("\0\xff", 2));
}

TEST_F(Kv, DeleteOfAMissingTableOrKeyIsNoError) {
    EXPECT_EQ(db->Delete("never", "k"), "");
    ASSERT_EQ(db->Set("g", "k", "v"), "");
    EXPECT_EQ(db->Delete("g", "other"), "");
    EXPECT_EQ(db->Delete("g", "k"), "");
    EXPECT_EQ(db->Get("g", "k").Value, "");
}

TEST_F(Kv, EmptyK1Raises) {
    const std::string want = "[getEscapedTableName] k1==\"\"";
    // An empty K1 is raised as an error and not returned in Err, so code that only looks at Err
    // would miss it.
    EXPECT_EQ(RaisedBy([&] { db->Get("", "k"); }), want);
    EXPECT_EQ(RaisedBy([&] { db->Set("", "k", "v"); }), want);
    EXPECT_EQ(RaisedBy([&] { db->MustGetRange({}); }), want);
}

struct RangeCase {
    const char* name;
    MustGetRangeRequest req;
    std::vector<std::string> want;
};

TEST_F(Kv, RangeHonoursBoundsPrefixOrderAndLimit) {
    // Listed in plain byte order, which is how SQLite compares blobs, so the list also serves as
    // the expected result of the unbounded range.
    const std::vector<std::string> stored = {
        "a", "ab", std::string("ab\0", 3), "abz", "ac", "b", "\xff", "\xff\xff", "\xff\xff\x01",
    };
    for (const auto& k : stored)
        ASSERT_EQ(db->Set("r", k, "v" + k), "");
    // Builds a request for group "r" and lets the given function set only the fields its case is
    // about.
    auto req = [](auto fill) {
        MustGetRangeRequest r;
        r.K1 = "r";
        fill(r);
        return r;
    };
    // The prefix of 0xff bytes is a case of its own: all keys starting with "ab" lie below "ac",
    // but "\xff\xff" has no last byte that could be raised to give such an upper bound.
    const std::vector<RangeCase> cases = {
        {"all ascending", req([](auto&) {}), stored},
        {"descending",
         req([](auto& r) { r.IsDescOrder = true; }),
         {"\xff\xff\x01", "\xff\xff", "\xff", "b", "ac", "abz", std::string("ab\0", 3), "ab", "a"}},
        {"limit", req([](auto& r) { r.Limit = 2; }), {"a", "ab"}},
        {"prefix", req([](auto& r) { r.Prefix = "ab"; }), {"ab", std::string("ab\0", 3), "abz"}},
        {"prefix of 0xff bytes",
         req([](auto& r) { r.Prefix = "\xff\xff"; }),
         {"\xff\xff", "\xff\xff\x01"}},
        {"inclusive bounds",
         req([](auto& r) {
             r.MinValue = "ab";
             r.MaxValue = "ac";
         }),
         {"ab", std::string("ab\0", 3), "abz", "ac"}},
        {"exclusive bounds",
         req([](auto& r) {
             // "ab" itself is left out, yet "ab" followed by a NUL is a longer key that sorts
             // after it and stays in.
             r.MinValueNotInclude = "ab";
             r.MaxValueNotInclude = "ac";
         }),
         {std::string("ab\0", 3), "abz"}},
        {"prefix descending with limit",
         req([](auto& r) {
             // The limit applies after the ordering, so the three highest of the five keys
             // starting with "a" come back, not the three lowest.
             r.Prefix = "a";
             r.IsDescOrder = true;
             r.Limit = 3;
         }),
         {"ac", "abz", std::string("ab\0", 3)}},
    };
    for (const auto& c : cases) {
        auto got = db->MustGetRange(c.req);
        EXPECT_EQ(Keys(got), c.want) << c.name;
        for (const auto& kv : got)
            EXPECT_EQ(kv.Value, "v" + kv.Key) << c.name;
    }
}

TEST_F(Kv, RangeConditionsComeInTheirFixedOrder) {
    ASSERT_EQ(db->Set("r", "k", "v"), "");
    MustGetRangeRequest r;
    r.K1 = "r";
    // Fields are set in another order than the conditions appear in the SQL, to show that the
    // order is fixed. It has to match the order of the bound arguments, since each "?" takes its
    // value by position. The prefix contributes the last pair, k>=? and k<?.
    r.Prefix = "p";
    r.MaxValueNotInclude = "d";
    r.MaxValue = "c";
    r.MinValueNotInclude = "b";
    r.MinValue = "a";
    r.IsDescOrder = true;
    r.Limit = 7;
    StatementLog log;
    // The stored key "k" is above the maximum "c" and below the prefix "p", so nothing matches.
    EXPECT_TRUE(db->MustGetRange(r).empty());
    EXPECT_EQ(log.Take(), (std::vector<std::string>{
                              "SELECT k,v FROM `zum_72` WHERE k>=? AND k>? AND k<=? AND k<? AND "
                              "k>=? AND k<? ORDER BY k DESC LIMIT 7"}));
}

TEST_F(Kv, RangeOfAMissingTableIsEmpty) {
    MustGetRangeRequest r;
    r.K1 = "never";
    EXPECT_TRUE(db->MustGetRange(r).empty());
}

TEST_F(Kv, ScanHandsTheRangeAsViewsAndAThrowEndsItWithTheDbStillUsable) {
    const std::vector<KeyValuePair> stored = {
        {"a", ""}, {"b", std::string("x\0y", 3)}, {"c", std::string(5000, 'v')}, {"d", "4"}};
    for (const auto& kv : stored)
        ASSERT_EQ(db->Set("scan", kv.Key, kv.Value), "");
    MustGetRangeRequest req;
    req.K1 = "scan";
    req.IsDescOrder = true;
    std::vector<KeyValuePair> seen;
    db->MustScanRange(req, [&](std::string_view key, std::string_view value) {
        // Copies the views at once, since the memory SQLite hands out for a column does not
        // outlast the step to the next row.
        seen.push_back({std::string(key), std::string(value)});
    });
    EXPECT_EQ(seen, std::vector<KeyValuePair>(stored.rbegin(), stored.rend()));
    EXPECT_EQ(db->MustGetRange(req), seen);

    int rows = 0;
    EXPECT_EQ(RaisedBy([&] {
                  db->MustScanRange(req, [&](std::string_view, std::string_view) {
                      // Four rows are stored; a count of 2 afterwards shows that no further row
                      // was handed over once the callback threw.
                      if (++rows == 2) throw zumErr::Error("stop here");
                  });
              }),
              "stop here");
    EXPECT_EQ(rows, 2);
    // The statement was let go and the connection released: writes and reads go on.
    ASSERT_EQ(db->Set("scan", "e", "5"), "");
    // SQLite refuses to drop a table while a statement is still reading it, so this would fail if
    // the broken-off scan had been left open.
    db->MustDeleteK1("scan");
    EXPECT_TRUE(db->MustGetRange(req).empty());
}

TEST_F(Kv, ValueScanHandsTheValuesOfTheRangeInItsOrder) {
    const std::vector<std::string> stored = {"a", "ab", std::string("ab\0", 3), "abz", "b"};
    for (const auto& k : stored)
        ASSERT_EQ(db->Set("r", k, k == "ab" ? std::string() : "v" + k), "");
    auto values = [&](const MustGetRangeRequest& req) {
        std::vector<std::string> got;
        db->MustScanRangeValues(req, [&](std::string_view v) { got.emplace_back(v); });
        return got;
    };
    std::vector<MustGetRangeRequest> requests(5);
    for (auto& r : requests)
        r.K1 = "r";
    requests[1].IsDescOrder = true;
    requests[2].Prefix = "ab";
    requests[3].MinValueNotInclude = "a";
    requests[3].MaxValue = "abz";
    requests[4].IsDescOrder = true;
    requests[4].Limit = 2;
    for (const auto& req : requests) {
        std::vector<std::string> want;
        for (const auto& kv : db->MustGetRange(req))
            want.push_back(kv.Value);
        // Each request twice: the second runs on the statement the first left.
        EXPECT_EQ(values(req), want);
        EXPECT_EQ(values(req), want);
    }
    StatementLog log;
    values(requests[4]);
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"SELECT v FROM `zum_72` ORDER BY k DESC LIMIT 2"}));

    MustGetRangeRequest missing;
    missing.K1 = "never";
    EXPECT_TRUE(values(missing).empty());
}

// A listing's statement is kept for the next listing: it must see every
// change made since, by this Db or by another connection, give the errors a
// new statement gives, and hold back neither writers nor table drops.
TEST_F(Kv, AKeptListingStatementSeesTablesDroppedAndMadeAgain) {
    MustGetRangeRequest req;
    req.K1 = "kept";
    auto values = [&] {
        std::vector<std::string> got;
        db->MustScanRangeValues(req, [&](std::string_view v) { got.emplace_back(v); });
        return got;
    };
    ASSERT_EQ(db->Set("kept", "a", "1"), "");
    EXPECT_EQ(values(), (std::vector<std::string>{"1"}));
    db->MustDeleteK1("kept");
    EXPECT_TRUE(values().empty());
    EXPECT_TRUE(db->MustGetRange(req).empty());
    ASSERT_EQ(db->Set("kept", "b", "2"), "");
    EXPECT_EQ(values(), (std::vector<std::string>{"2"}));

    {
        RawDb other(path);
        other.Exec("DROP TABLE `zum_6b657074`");
    }
    EXPECT_TRUE(values().empty());
    {
        RawDb other(path);
        other.Exec("CREATE TABLE `zum_6b657074` (k BLOB Primary Key,v BLOB) WITHOUT ROWID");
        other.Exec("INSERT INTO `zum_6b657074` VALUES (?, ?), (?, ?)", {"x", "9", "y", "8"});
    }
    EXPECT_EQ(values(), (std::vector<std::string>{"9", "8"}));
    // A column the key-value layer does not know: the same error as a new
    // statement gives.
    {
        RawDb other(path);
        other.Exec("DROP TABLE `zum_6b657074`");
        other.Exec("CREATE TABLE `zum_6b657074` (k BLOB Primary Key, w BLOB) WITHOUT ROWID");
    }
    EXPECT_EQ(RaisedBy([&] { values(); }), "znnsuywp72 1 no such column: v");
    EXPECT_EQ(RaisedBy([&] { db->MustGetRange(req); }), "znnsuywp72 1 no such column: v");
}

TEST_F(Kv, AValueScanEndedByAThrowLeavesNothingHeld) {
    for (const char* k : {"a", "b", "c"})
        ASSERT_EQ(db->Set("held", k, k), "");
    MustGetRangeRequest req;
    req.K1 = "held";
    int rows = 0;
    EXPECT_EQ(RaisedBy([&] {
                  db->MustScanRangeValues(req, [&](std::string_view) {
                      if (++rows == 2) throw zumErr::Error("stop here");
                  });
              }),
              "stop here");
    EXPECT_EQ(rows, 2);
    std::vector<std::string> got;
    db->MustScanRangeValues(req, [&](std::string_view v) { got.emplace_back(v); });
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c"}));
    // Neither the scan ended early nor the kept statement hold a table lock.
    db->MustDeleteK1("held");
    EXPECT_EQ(TableSql("zum_68656c64"), "");
}

TEST_F(Kv, BulkSetWritesSortedChunksOf499PairsAndTheLastDuplicateWins) {
    // Creates the table beforehand, so the bulk write does not start with a failed statement that
    // would be counted as one more chunk. The row "0000" is later replaced by "v0".
    ASSERT_EQ(db->Set("bulk", "0000", "made the table"), "");
    std::vector<KeyValuePair> pairs;
    for (int i = 998; i >= 0; --i) {
        char key[8];
        // Zero-padding makes byte order equal number order, so got[5] below is the key "0005".
        std::snprintf(key, sizeof key, "%04d", i);
        pairs.push_back({key, "v" + std::to_string(i)});
    }
    // The 1000th pair repeats a key. For its value to win, sorting must keep equal keys in the
    // order they were given, as the later REPLACE overwrites the earlier one.
    pairs.push_back({"0005", "last"});
    StatementLog log;
    db->MustMulitSet("bulk", pairs);
    std::vector<size_t> chunkPairs;
    for (const auto& sql : log.Take()) {
        // Skips whatever else the bulk write runs, so only the row-writing statements are counted.
        if (!sql.starts_with("REPLACE INTO `zum_62756c6b` (k, v) VALUES ")) continue;
        size_t n = 0;
        for (size_t at = sql.find("(?,?)"); at != std::string::npos;
             at = sql.find("(?,?)", at + 1)) {
            ++n;
        }
        EXPECT_FALSE(sql.ends_with(",")) << sql.substr(sql.size() - 12);
        chunkPairs.push_back(n);
    }
    // 499 + 499 + 2 = 1000, so the duplicate is written and not filtered out beforehand. A full
    // chunk binds 998 arguments, two per pair.
    EXPECT_EQ(chunkPairs, (std::vector<size_t>{499, 499, 2}));

    MustGetRangeRequest all;
    all.K1 = "bulk";
    auto got = db->MustGetRange(all);
    ASSERT_EQ(got.size(), 999u);
    EXPECT_EQ(got[0].Value, "v0");
    EXPECT_EQ(got[5].Value, "last");
    EXPECT_EQ(got[998].Value, "v998");
}

TEST_F(Kv, BulkSetOfAMapStoresEveryPair) {
    std::unordered_map<std::string, std::string> m;
    // 600 pairs are more than one chunk of 499 holds, and the map gives them in no particular
    // order.
    for (int i = 0; i < 600; ++i)
        m["k" + std::to_string(i)] = std::to_string(i * 2);
    db->MustMulitSetMap("map", m);
    MustGetRangeRequest all;
    all.K1 = "map";
    auto got = db->MustGetRange(all);
    ASSERT_EQ(got.size(), m.size());
    for (const auto& kv : got)
        EXPECT_EQ(m.at(kv.Key), kv.Value);
}

TEST_F(Kv, DeleteK1DropsTheTableAndAMissingOneIsFine) {
    ASSERT_EQ(db->Set("gone", "k", "v"), "");
    db->MustDeleteK1("gone");
    EXPECT_EQ(TableSql("zum_676f6e65"), "");
    EXPECT_EQ(db->Get("gone", "k").Value, "");
    db->MustDeleteK1("gone");
}

TEST(KvPaths, IsErrorDatabaseCorruptKnowsEveryMark) {
    // A missing column counts as corruption only when the table's name starts like those of this
    // store. A missing table does not count, since it is the normal state before the first Set of
    // a group.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"znnsuywp72 26 file is not a database", true},
        {"x file is encrypted or is not a database", true},
        {"database disk image is malformed", true},
        {"unsupported file format", true},
        {"malformed database schema (x)", true},
        {"table zum_61 has no column named v", true},
        {"table other has no column named v", false},
        {"no such table: zum_61", false},
        {"", false},
    };
    for (const auto& [text, want] : cases) {
        EXPECT_EQ(zumSqlite3::IsErrorDatabaseCorrupt(text), want) << text;
    }
}
