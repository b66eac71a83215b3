#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "rawDb.h"
#include "support/TempDir.h"
#include "zumFile/zumFile.h"
#include "zumLog/zumLog.h"
#include "zumSqlite3/zumSqlite3.h"

using zumSqlite3::NewDbRequest;

namespace {

// Gives an empty string when fn raises nothing, so comparing the result with an expected message
// also fails if the call wrongly succeeds.
std::string RaisedBy(const std::function<void()>& fn) {
    auto err = zumErr::PanicToError(fn);
    return err ? err->Text() : "";
}

// Keeps the order in which the statements ran and drops all others, so a case can demand an exact
// list without knowing what else an open executes.
std::vector<std::string> ModePragmas(const std::vector<std::string>& sqls) {
    std::vector<std::string> out;
    for (const auto& s : sqls) {
        if (s.starts_with("PRAGMA journal_mode") || s.starts_with("PRAGMA synchronous")) {
            out.push_back(s);
        }
    }
    return out;
}

// 26 is SQLite's result code for a file that is not a database. A wrong or absent key gives the
// same text, because encrypted pages look like garbage too.
const std::string kNotADatabase = "znnsuywp72 26 file is encrypted or is not a database";

// Bytes that no engine takes for a database.
std::string Garbage() {
    return std::string(4096, 'x');
}

class LogCapture {
  public:
    LogCapture() {
        zumLog::SetSinkForTest([this](std::string_view line) {
            std::lock_guard lock(mu_);
            lines_.emplace_back(line);
        });
    }
    // The sink holds a raw pointer to this object, so it is replaced here, before the members it
    // writes to are destroyed.
    ~LogCapture() { zumLog::SetSinkForTest(nullptr); }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mu_);
        return lines_;
    }

  private:
    std::mutex mu_;  // guards lines_
    std::vector<std::string> lines_;
};

}  // namespace

struct ModeCase {
    const char* name;
    NewDbRequest req;
    std::string journal;
    std::string synchronous;
    std::vector<std::string> pragmas;
    std::string fileJournalMode;
};

TEST(Open, SettlesModesAndRunsOnlyThePragmasThatChangeSomething) {
    auto req = [](auto fill) {
        NewDbRequest r;
        fill(r);
        return r;
    };
    const std::vector<ModeCase> cases = {
        {"defaults", req([](auto&) {}), "DELETE", "FULL", {}, "delete"},
        {"WAL full",
         req([](auto& r) { r.UsingWALFull = true; }),
         "WAL",
         "FULL",
         {"PRAGMA journal_mode=WAL"},
         "wal"},
        {"high performance wins",
         req([](auto& r) {
             // Both flags are set, and OFF is expected for both modes. Journal mode OFF lasts only
             // as long as the connection, so the second connection reports "delete", while WAL is
             // recorded in the file and is seen by everyone.
             r.UsingWALFull = true;
             r.HighPerformanceModeWithDataLoss = true;
         }),
         "OFF",
         "OFF",
         {"PRAGMA journal_mode=OFF", "PRAGMA synchronous=OFF"},
         "delete"},
        {"explicit",
         req([](auto& r) {
             r.JournalMode = "WAL";
             r.Synchronous = "NORMAL";
         }),
         "WAL",
         "NORMAL",
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"},
         "wal"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        NewDbRequest r = c.req;
        r.FilePath = dir / "m.db";
        StatementLog log;
        auto db = zumSqlite3::MustNewDb(r);
        EXPECT_EQ(ModePragmas(log.Take()), c.pragmas) << c.name;
        EXPECT_EQ(db->Request().JournalMode, c.journal) << c.name;
        EXPECT_EQ(db->Request().Synchronous, c.synchronous) << c.name;
        // The write puts real content in the file before the second connection inspects it.
        ASSERT_EQ(db->Set("g", "k", "v"), "") << c.name;
        RawDb raw(r.FilePath);
        EXPECT_EQ(raw.Rows("PRAGMA journal_mode"),
                  (std::vector<std::vector<std::string>>{{c.fileJournalMode}}))
            << c.name;
    }
}

TEST(Open, AskedPageCacheSizeIsSetOnTheConnection) {
    for (int kib : {0, 32768}) {
        TempDir dir;
        NewDbRequest r;
        r.FilePath = dir / "c.db";
        r.CacheSizeKiB = kib;
        StatementLog log;
        auto db = zumSqlite3::MustNewDb(r);
        std::vector<std::string> cachePragmas;
        for (const std::string& sql : log.Take()) {
            if (sql.starts_with("PRAGMA cache_size")) cachePragmas.push_back(sql);
        }
        EXPECT_EQ(cachePragmas, kib == 0 ? std::vector<std::string>{}
                                         : std::vector<std::string>{"PRAGMA cache_size = -32768"})
            << kib;
    }
}

TEST(Open, UnknownModesRaise) {
    NewDbRequest r;
    r.UsingMemory = true;
    // SQLite itself knows MEMORY and EXTRA, so these errors have to come from the layer's own
    // check of the names it accepts.
    r.JournalMode = "MEMORY";
    EXPECT_EQ(RaisedBy([&] { zumSqlite3::MustNewDb(r); }),
              "[zumSqlite3] unknow JournalMode MEMORY");
    // The journal mode is cleared so that the second open can fail on Synchronous alone.
    r.JournalMode = "";
    r.Synchronous = "EXTRA";
    EXPECT_EQ(RaisedBy([&] { zumSqlite3::MustNewDb(r); }), "[zumSqlite3] unknow Synchronous EXTRA");
}

TEST(Open, MakesThePathAbsoluteAndCreatesParentsAs0777) {
    TempDir dir;
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    NewDbRequest r;
    // The path is relative to the temporary working folder, and "b/.." has to cancel out:
    // a/b/../c/x.db is expected as a/c/x.db below that folder.
    r.FilePath = "a/b/../c/x.db";
    auto err = zumErr::PanicToError([&] {
        auto db = zumSqlite3::MustNewDb(r);
        EXPECT_EQ(db->Request().FilePath, zumFile::MustGetFullPath(dir.path()) + "/a/c/x.db");
        EXPECT_EQ(db->Set("g", "k", "v"), "");
    });
    // The working folder belongs to the whole process. Errors are caught above so that it is
    // restored before an assertion can leave the test.
    std::filesystem::current_path(old);
    ASSERT_FALSE(err) << err->Text();
    struct stat st {};
    ASSERT_EQ(::stat((dir / "a/c").c_str(), &st), 0);
    // Under a umask of 022 a plain mkdir with 0777 would leave 0755, which this comparison
    // rejects.
    EXPECT_EQ(st.st_mode & 0777, 0777u);
    EXPECT_TRUE(std::filesystem::exists(dir / "a/c/x.db"));
}

TEST(Open, AnUnopenablePathRaisesWithTheBindingText) {
    TempDir dir;
    std::filesystem::create_directory(dir / "isAFolder");
    NewDbRequest r;
    // A folder exists at the path, so SQLite cannot open it as a file and reports its code 14.
    r.FilePath = dir / "isAFolder";
    EXPECT_EQ(RaisedBy([&] { zumSqlite3::MustNewDb(r); }), "xsea553z38 yrs42vdqts 14");
}

TEST(Open, AKeyedDatabaseUsesTheFirst32BytesOfSha3AndOnlyOpensWithIt) {
    TempDir dir;
    NewDbRequest r;
    r.FilePath = dir / "keyed.db";
    r.EncryptPskString = "abc";
    {
        // The scope closes this Db before the file is opened again below.
        StatementLog log;
        auto db = zumSqlite3::MustNewDb(r);
        auto sqls = log.Take();
        ASSERT_GE(sqls.size(), 3u);
        // The 64 hex digits are 32 bytes. In the x'...' form SQLCipher takes them as the raw key
        // instead of deriving one from a passphrase. The key has to come before any statement that
        // reads the file, hence the check on position as well as text.
        EXPECT_EQ(
            sqls[1],
            "PRAGMA key = \"x'b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e'"
            "\"");
        EXPECT_EQ(sqls[2], "PRAGMA cipher_page_size = 4096");
        ASSERT_EQ(db->Set("g", "k", "secret"), "");
    }
    EXPECT_EQ(zumSqlite3::MustNewDb(r)->Get("g", "k").Value, "secret");
    // Searches the raw bytes of the file, where the stored value must not appear in plain form.
    EXPECT_EQ(zumFile::MustReadFile(r.FilePath).find("secret"), std::string::npos);

    // Opening without a key succeeds, since SQLite does not read the file yet. The error appears
    // with the first query.
    RawDb raw(r.FilePath);
    std::vector<std::vector<std::string>> rows;
    EXPECT_EQ(raw.TryRows("SELECT count(*) FROM sqlite_master", rows), kNotADatabase);

    r.EncryptPskString = "abd";
    EXPECT_EQ(RaisedBy([&] { zumSqlite3::MustNewDb(r); }), kNotADatabase);
}

TEST(Corruption, OpenWithWipeReplacesANonDatabaseWithAnEmptyWorkingOne) {
    TempDir dir;
    zumFile::MustWriteFile(dir / "bad.db", Garbage());
    // A leftover journal beside the bad file would belong to the old content, so the wipe has to
    // remove it as well.
    zumFile::MustWriteFile(dir / "bad.db-journal", "stale");
    int calls = 0;
    NewDbRequest r;
    r.FilePath = dir / "bad.db";
    r.UsingWALFull = true;
    r.EmptyDatabaseIfDatabaseCorrupt = true;
    r.DatabaseCorruptCallback = [&] { ++calls; };
    LogCapture logs;
    auto db = zumSqlite3::MustNewDb(r);
    EXPECT_EQ(calls, 1);
    auto lines = logs.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // Only the end of the line is compared, which leaves its beginning free to vary.
    EXPECT_TRUE(lines[0].ends_with(
        " erorr [zumSqlite3.isEmptyDatabaseWhenCorrupt] DatabaseCorrupt and emtry database now. " +
        r.FilePath + " " + kNotADatabase))
        << lines[0];
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.db-journal"));
    ASSERT_EQ(db->Set("g", "k", "v"), "");
    EXPECT_EQ(db->Get("g", "k").Value, "v");
    RawDb raw(r.FilePath);
    // The replacement file must get the requested journal mode too, not just be empty.
    EXPECT_EQ(raw.Rows("PRAGMA journal_mode"), (std::vector<std::vector<std::string>>{{"wal"}}));
}

TEST(Corruption, OpenWithoutWipeRaisesThePragmaErrorAndLeavesTheFile) {
    TempDir dir;
    zumFile::MustWriteFile(dir / "bad.db", Garbage());
    int calls = 0;
    NewDbRequest r;
    r.FilePath = dir / "bad.db";
    // Switching to WAL has to read the file, so the garbage is noticed during the open.
    r.UsingWALFull = true;
    r.DatabaseCorruptCallback = [&] { ++calls; };
    EXPECT_EQ(RaisedBy([&] { zumSqlite3::MustNewDb(r); }), kNotADatabase);
    // The callback is due even though no wipe was asked for, and the file must keep its bytes.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(zumFile::MustReadFile(r.FilePath), Garbage());
}

// Runs each test with and without wiping, the parameter being EmptyDatabaseIfDatabaseCorrupt. The
// file is healthy at the open and is damaged only after one row is stored.
class CorruptAfterOpen : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        req.FilePath = dir / "c.db";
        req.EmptyDatabaseIfDatabaseCorrupt = GetParam();
        req.DatabaseCorruptCallback = [this] { ++calls; };
        db = zumSqlite3::MustNewDb(req);
        ASSERT_EQ(db->Set("g", "old", "v"), "");
        // Damage the header under the open connection.
        std::string bytes = zumFile::MustReadFile(req.FilePath);
        // The SQLite header is the first 100 bytes. It includes the change counter that a
        // connection compares before it trusts its cached pages, so the next statement goes back
        // to the file and meets the damage. The length stays the same.
        bytes.replace(0, 100, std::string(100, 'x'));
        zumFile::MustWriteFile(req.FilePath, bytes);
    }
    TempDir dir;
    NewDbRequest req;
    int calls = 0;
    // Declared last and so destroyed first, while the counter used by the callback and the folder
    // still exist.
    std::unique_ptr<zumSqlite3::Db> db;
};

// Get and Delete return the error and MustGetRange raises it. None of them may call back or wipe,
// even when wiping is switched on, so the counter stays at zero.
TEST_P(CorruptAfterOpen, ReadsReportTheErrorWithoutCallbackOrWipe) {
    auto got = db->Get("g", "old");
    EXPECT_EQ(got.Value, "");
    EXPECT_EQ(got.Err, kNotADatabase);
    zumSqlite3::MustGetRangeRequest all;
    all.K1 = "g";
    EXPECT_EQ(RaisedBy([&] { db->MustGetRange(all); }), kNotADatabase);
    EXPECT_EQ(db->Delete("g", "old"), kNotADatabase);
    EXPECT_EQ(calls, 0);
}

TEST(CorruptAfterAListing, TheNextListingReportsTheErrorANewStatementGives) {
    TempDir dir;
    NewDbRequest req;
    req.FilePath = dir / "c.db";
    auto db = zumSqlite3::MustNewDb(req);
    ASSERT_EQ(db->Set("g", "old", "v"), "");
    zumSqlite3::MustGetRangeRequest all;
    all.K1 = "g";
    // The listing's statement is kept on the connection.
    ASSERT_EQ(db->MustGetRange(all).size(), 1u);
    size_t values = 0;
    db->MustScanRangeValues(all, [&](std::string_view) { ++values; });
    ASSERT_EQ(values, 1u);
    std::string bytes = zumFile::MustReadFile(req.FilePath);
    bytes.replace(0, 100, std::string(100, 'x'));
    zumFile::MustWriteFile(req.FilePath, bytes);
    EXPECT_EQ(RaisedBy([&] { db->MustGetRange(all); }), kNotADatabase);
    EXPECT_EQ(RaisedBy([&] { db->MustScanRangeValues(all, [](std::string_view) {}); }),
              kNotADatabase);
}

TEST_P(CorruptAfterOpen, AWriteCallsBackAndWipesOnlyWhenAsked) {
    std::string err = db->Set("g", "new", "v2");
    EXPECT_EQ(calls, 1);
    // With wiping, the failed write is expected to succeed on the new empty database, so the
    // caller sees no error, finds the new row and has lost the old one.
    if (GetParam()) {
        EXPECT_EQ(err, "");
        EXPECT_EQ(db->Get("g", "new").Value, "v2");
        EXPECT_EQ(db->Get("g", "old").Value, "");
    } else {
        // The table name carries the first key in hex: "g" is 0x67, giving zum_67.
        EXPECT_EQ(err,
                  "err: " + kNotADatabase + " sql: REPLACE INTO `zum_67` (k, v) VALUES (?, ?)");
        EXPECT_EQ(zumFile::MustReadFile(req.FilePath).substr(0, 100), std::string(100, 'x'));
    }
}

INSTANTIATE_TEST_SUITE_P(Wipe, CorruptAfterOpen, ::testing::Bool());

TEST(Migration, LegacyTablesKeepTheirRowsAndNameInTheNewLayout) {
    TempDir dir;
    const std::string path = dir / "legacy.db";
    // The length is given because the key contains a zero byte, which would otherwise end the
    // string after "k".
    const std::string binKey("k\0\xff", 3);
    {
        RawDb raw(path);
        raw.Exec("CREATE TABLE `zum_6162` (k VARBINARY(255) PRIMARY KEY, v LONGBLOB)");
        raw.Exec("INSERT INTO `zum_6162` (k, v) VALUES (?, ?), (?, ?)", {binKey, "one", "k2", ""});
        raw.Exec("CREATE TABLE `zum_6364` (k VARBINARY(255) PRIMARY KEY, v LONGBLOB)");
        // Same columns as the legacy tables but without the zum_ prefix, so the conversion must
        // leave it alone.
        raw.Exec("CREATE TABLE other (k VARBINARY(255) PRIMARY KEY, v LONGBLOB)");
    }
    NewDbRequest r;
    r.FilePath = path;
    r.SkipBcCheck = true;
    // The returned Db is closed at the end of this statement. With the check skipped, all three
    // tables must still have the old column type.
    zumSqlite3::MustNewDb(r);
    {
        RawDb raw(path);
        EXPECT_EQ(raw.Rows("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%VARBINARY(255)%'"),
                  (std::vector<std::vector<std::string>>{{"3"}}));
    }

    r.SkipBcCheck = false;
    auto db = zumSqlite3::MustNewDb(r);
    // "ab" is 6162 in hex, so this reads the rows of the legacy table zum_6162.
    EXPECT_EQ(db->Get("ab", binKey).Value, "one");
    EXPECT_EQ(db->Get("ab", "k2").Value, "");
    ASSERT_EQ(db->Set("cd", "k", "v"), "");

    RawDb raw(path);
    auto tables = raw.Rows("SELECT name, sql FROM sqlite_master WHERE type='table' ORDER BY name");
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[0][0], "other");
    EXPECT_NE(tables[0][1].find("VARBINARY(255)"), std::string::npos);
    // Sorted by name, "other" comes first and the two converted tables take places 1 and 2.
    for (size_t i : {1, 2}) {
        EXPECT_TRUE(tables[i][1].ends_with(" (k BLOB Primary Key,v BLOB) WITHOUT ROWID"))
            << tables[i][1];
    }
    EXPECT_EQ(tables[1][0], "zum_6162");
    EXPECT_EQ(tables[2][0], "zum_6364");
    // The value of k2 is empty. typeof tells an empty blob from NULL, which the empty string
    // returned by Get cannot.
    EXPECT_EQ(raw.Rows("SELECT typeof(k), typeof(v) FROM zum_6162 WHERE k = ?", {"k2"}),
              (std::vector<std::vector<std::string>>{{"blob", "blob"}}));
}

// Runs in a child process whose file size limit stops the database from growing.
TEST(WriteFailure, AFullDiskReachesTheCallerAndKeepsWhatWasStored) {
    TempDir dir;
    NewDbRequest r;
    r.FilePath = dir / "full.db";
    r.UsingWALFull = true;
    {
        auto db = zumSqlite3::MustNewDb(r);
        ASSERT_EQ(db->Set("g", "old", "kept"), "");
    }
    // A lowered hard limit and an ignored signal affect the whole process, so they are confined to
    // a child. The parent's Db is already closed, because a SQLite connection must not be carried
    // across a fork.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The exit code carries the result to the parent: 0 for the expected error, 2 for no
        // error, 3 for another text and 4 for a raised one.
        int code = 0;
        auto err = zumErr::PanicToError([&] {
            auto db = zumSqlite3::MustNewDb(r);
            ::signal(SIGXFSZ, SIG_IGN);
            // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing
            // the child. The 256 KiB value cannot fit in files held to 64 KiB.
            struct rlimit limit {
                64 * 1024, 64 * 1024
            };
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::string text = db->Set("g", "big", std::string(256 * 1024, 'b'));
            if (text.empty())
                code = 2;
            else if (!text.starts_with("err: znnsuywp72 ") && !text.starts_with("err: hue5scz2dw "))
                code = 3;
        });
        ::_exit(err ? 4 : code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Separates a normal exit from death by a signal, for which the exit code would mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    auto db = zumSqlite3::MustNewDb(r);
    EXPECT_EQ(db->Get("g", "old").Value, "kept");
    EXPECT_EQ(db->Get("g", "big").Value, "");
}
