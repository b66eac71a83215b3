#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include "rawDb.h"
#include "support/TempDir.h"
#include "zumSqlite3/sqlite3/binding.h"

namespace zs = zumSqlite3::sqlite3;

namespace {

class Binding : public ::testing::Test {
  protected:
    void SetUp() override {
        auto opened = zs::NewDb(true, "", 0);
        ASSERT_EQ(opened.Err, "");
        conn = opened.Connection;
    }
    // Returns the error text of the call. The arguments are views, so the strings behind them must
    // live until it returns; rows are copied out only if the caller gives a place for them.
    std::string Run(const std::string& sql, std::vector<std::string_view> args = {},
                    std::vector<std::vector<std::string>>* rows = nullptr) {
        zs::QueryReq req;
        req.Query = sql;
        req.Args = std::move(args);
        if (rows) req.RespDataCb = [rows](std::vector<std::string>& row) { rows->push_back(row); };
        return zs::Query(*conn, req);
    }
    std::shared_ptr<zs::Conn> conn;
};

}  // namespace

TEST_F(Binding, BindsEveryArgumentAsABlobEmptyOnesAsZeroLengthBlobs) {
    ASSERT_EQ(Run("CREATE TABLE t (k BLOB PRIMARY KEY, v BLOB)"), "");
    const std::string key("a\0b", 3);
    zs::QueryReq insert;
    insert.Query = "INSERT INTO t (k, v) VALUES (?, ?), (?, ?)";
    insert.Args = {key, "", "x", "12"};
    zs::QueryRespStatus status;
    insert.RespStatusCb = [&](const zs::QueryRespStatus& s) { status = s; };
    ASSERT_EQ(zs::Query(*conn, insert), "");
    EXPECT_EQ(status.AffectedRows, 2u);
    // The table keeps SQLite's hidden rowid beside its BLOB key, so the two new rows get 1 and 2.
    EXPECT_EQ(status.LastInsertId, 2u);

    std::vector<std::vector<std::string>> rows;
    ASSERT_EQ(Run("SELECT k, typeof(v), length(v), v FROM t ORDER BY k", {}, &rows), "");
    ASSERT_EQ(rows.size(), 2u);
    // Integer results such as length(v) arrive as text too, hence "0" and not a number.
    EXPECT_EQ(rows[0], (std::vector<std::string>{key, "blob", "0", ""}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"x", "blob", "2", "12"}));
}

TEST_F(Binding, HandsColumnNamesAndReadsTheExpectedColumnCount) {
    zs::QueryReq req;
    req.Query = "SELECT 1 AS one, 2 AS two";
    std::vector<std::string> names;
    req.ColumnsCb = [&](const std::vector<std::string>& n) { names = n; };
    // The query yields two columns, but a count of 1 limits both the names and the row to the
    // first.
    req.ColumnCount = 1;
    std::vector<std::string> row;
    req.RespDataCb = [&](std::vector<std::string>& r) { row = r; };
    ASSERT_EQ(zs::Query(*conn, req), "");
    EXPECT_EQ(names, (std::vector<std::string>{"one"}));
    EXPECT_EQ(row, (std::vector<std::string>{"1"}));
}

TEST_F(Binding, RefusesASecondStatementInOneText) {
    EXPECT_EQ(Run("SELECT 1; SELECT 2"), "desfgdu59n");
    EXPECT_EQ(Run("CREATE TABLE t (k); DROP TABLE t"), "desfgdu59n");
    EXPECT_EQ(Run("SELECT 1;  \n"), "");
}

TEST_F(Binding, ErrorTextsCarryTagExtendedCodeAndMessage) {
    EXPECT_EQ(Run("SELECT * FROM nope"), "znnsuywp72 1 no such table: nope");
    ASSERT_EQ(Run("CREATE TABLE t (k BLOB PRIMARY KEY)"), "");
    ASSERT_EQ(Run("INSERT INTO t VALUES (?)", {"a"}), "");
    // 1555 is the extended code for a primary key conflict: 19 for a constraint, plus 6 * 256. The
    // plain code alone would be 19.
    EXPECT_EQ(Run("INSERT INTO t VALUES (?)", {"a"}),
              "znnsuywp72 1555 UNIQUE constraint failed: t.k");
    // The second row fails, after the first was handed over.
    std::vector<std::vector<std::string>> rows;
    // The lowest 64-bit integer has no positive counterpart, so abs() fails, but only once the
    // second row is computed. This late failure carries another tag than those above.
    EXPECT_EQ(Run("SELECT CASE WHEN x = 2 THEN abs(-9223372036854775807 - 1) ELSE x END "
                  "FROM (SELECT 1 AS x UNION ALL SELECT 2)",
                  {}, &rows),
              "hue5scz2dw 1 integer overflow");
    EXPECT_EQ(rows.size(), 1u);
}

TEST_F(Binding, AKeptStatementIsBoundAnewAndGivesTheRowsAndErrorsOfANewOne) {
    ASSERT_EQ(Run("CREATE TABLE t (k BLOB PRIMARY KEY, v BLOB)"), "");
    ASSERT_EQ(Run("INSERT INTO t VALUES (?, ?), (?, ?), (?, ?)", {"a", "1", "b", "2", "c", "3"}),
              "");
    auto kept = [&](std::vector<std::string_view> args, std::string* err = nullptr) {
        zs::QueryReq req;
        req.Query = "SELECT v FROM t WHERE k >= ? ORDER BY k";
        req.Args = std::move(args);
        req.KeepPrepared = true;
        std::vector<std::string> values;
        req.RespDataCb = [&](std::vector<std::string>& row) { values.push_back(row[0]); };
        std::string got = zs::Query(*conn, req);
        if (err) *err = got;
        EXPECT_TRUE(err || got.empty()) << got;
        return values;
    };
    EXPECT_EQ(kept({"b"}), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(kept({"a"}), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(kept({"c"}), (std::vector<std::string>{"3"}));
    // Kept and reset, it holds no lock: the table can go.
    ASSERT_EQ(Run("DROP TABLE t"), "");
    std::string err;
    EXPECT_TRUE(kept({"a"}, &err).empty());
    EXPECT_EQ(err, "znnsuywp72 1 no such table: t");
    ASSERT_EQ(Run("CREATE TABLE t (k BLOB PRIMARY KEY, v BLOB)"), "");
    ASSERT_EQ(Run("INSERT INTO t VALUES (?, ?)", {"z", "26"}), "");
    EXPECT_EQ(kept({"a"}), (std::vector<std::string>{"26"}));
    ASSERT_EQ(zs::Close(*conn), "");
    EXPECT_TRUE(kept({"a"}, &err).empty());
    EXPECT_EQ(err, "tfyjvsyw2g");
}

TEST_F(Binding, ClosedConnectionRefusesEveryCall) {
    ASSERT_EQ(zs::Close(*conn), "");
    EXPECT_EQ(Run("SELECT 1"), "tfyjvsyw2g");
    EXPECT_EQ(zs::Close(*conn), "tfyjvsyw2g");
}

TEST(BindingOpen, FailureGivesTagAndEngineCode) {
    TempDir dir;
    auto opened = zs::NewDb(false, dir / "missing/folder/x.db", 0);
    // SQLite does not create missing folders; 14 is its code for a file it cannot open.
    EXPECT_EQ(opened.Err, "yrs42vdqts 14");
    EXPECT_EQ(opened.Connection, nullptr);
}

TEST(BindingOpen, AsksTheEngineForItsCipherVersion) {
    // Must exist before NewDb, or the statement run during the open would not be logged.
    StatementLog log;
    auto opened = zs::NewDb(true, "", 0);
    ASSERT_EQ(opened.Err, "");
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"PRAGMA cipher_version"}));
    zs::Close(*opened.Connection);
}

// The engine's memory for a new connection grows with the pages it reads, not by a block
// set aside for a hundred pages at its first read (about 440 KB with 4 KiB pages).
TEST(BindingOpen, AConnectionHoldsOnlyThePagesItReads) {
    TempDir dir;
    const sqlite3_int64 before = sqlite3_memory_used();
    auto opened = zs::NewDb(false, dir / "pages.db", 0);
    ASSERT_EQ(opened.Err, "");
    zs::QueryReq create;
    create.Query = "CREATE TABLE t (k BLOB PRIMARY KEY, v BLOB)";
    ASSERT_EQ(zs::Query(*opened.Connection, create), "");
    zs::QueryReq read;
    read.Query = "SELECT count(*) FROM t";
    ASSERT_EQ(zs::Query(*opened.Connection, read), "");
    EXPECT_LT(sqlite3_memory_used() - before, 200 * 1024);
    zs::Close(*opened.Connection);
}
