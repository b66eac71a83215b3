/*
 * Makes the store fail on purpose and checks what the user is told, how the process ends and what
 * is left on disk. An alert ends the process, so the failing work runs in a forked child, and the
 * parent compares its exit status and captured stderr. A parent that has used the database calls
 * ResetServerDbForTest before forking, because an SQLite connection must not be carried across a
 * fork. Afterwards it reads the database itself to see what survived.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>

#include "childProcess.h"
#include "store/diskAlert.h"
#include "store/store.h"
#include "storeFixture.h"
#include "zumFile/zumFile.h"
#include "zumSqlite3/sqlite3/binding.h"

namespace {

const std::string kSentence =
    "Something went wrong with disk storage. Please try to fix this hard disk problem reopen the "
    "app.";

// The closing bar marks where the message ends, so its exact text and its place among other output
// can be compared.
void HandlerWritingToStderr(const char* message) {
    std::fprintf(stderr, "handler:%s|", message);
}

// The key depends on the address alone, so calling this again with the same address names the
// record stored earlier.
store::NodeModel Node(const std::string& ip) {
    store::NodeModel n;
    n.ManagerKey = "vmnm://?ip=" + ip + "&k=x";
    n.NodeName = "node " + ip;
    return n;
}

// Holds the database's write lock from a second connection while it lives.
class WriteLockHolder {
  public:
    explicit WriteLockHolder(const std::string& path) {
        conn_ = zumSqlite3::sqlite3::NewDb(false, path, 0).Connection;
        zumSqlite3::sqlite3::QueryReq begin;
        // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write.
        begin.Query = "BEGIN IMMEDIATE";
        ok_ = conn_ && zumSqlite3::sqlite3::Query(*conn_, begin).empty();
    }
    bool ok() const { return ok_; }

  private:
    std::shared_ptr<zumSqlite3::sqlite3::Conn> conn_;
    bool ok_ = false;
};

}  // namespace

// Runs in the test process itself, so an exit here would end the whole test run.
TEST(DiskAlert, AnEmptyTextDoesNothing) {
    store::showScriptAlertMsg("");
}

TEST(DiskAlert, WithoutAHandlerTheMessageGoesToStderrAndTheProcessExitsWith1) {
    auto child = RunInChild([] { store::showScriptAlertMsg("boom"); });
    ASSERT_TRUE(child.exited);
    // RunInChild ends with 0 when the body returns, so 1 shows that the alert itself ended the
    // process.
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.stderrText, kSentence + "boom\n");
}

TEST(DiskAlert, TheRegisteredHandlerShowsTheMessageThenTheProcessExitsWith1) {
    auto child = RunInChild([] {
        store::SetDiskAlertHandler(HandlerWritingToStderr);
        store::showScriptAlertMsg("boom");
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.stderrText, "handler:" + kSentence + "boom|");
}

// The window's handler may wait for the main thread, which may be waiting for
// the record lock: the alert waits for the lock instead, and the failed
// operation writes nothing more meanwhile.
TEST_F(StoreTest, AFailureUnderALockIsShownWhenTheLastLockIsLetGoAndStopsTheWrites) {
    ASSERT_EQ(store::SdbSetServer(Node("1.1.1.1")), "");
    store::ResetServerDbForTest();
    auto child = RunInChild([] {
        store::SetDiskAlertHandler(HandlerWritingToStderr);
        auto outer = store::LockNodeRecords();
        {
            auto inner = store::LockNodeRecords();
            store::showScriptAlertMsg("first");
            // Only the first message is shown; this one must not appear in the output.
            store::showScriptAlertMsg("second");
        }
        // The outer lock is still held, so the alert is pending and the write is refused with a
        // text instead of being tried.
        std::fprintf(stderr, "inner let go|%s|", store::SdbSetServer(Node("2.2.2.2")).c_str());
        std::fprintf(stderr, "%s|", store::ServerSetUserDefault("UserAutoUpdatekey", "1").c_str());
        store::SdbDeleteNode(Node("1.1.1.1").ManagerKey);
        // The outer lock is let go when the lambda returns. The alert appears then, so this text
        // must come before the handler's.
        std::fprintf(stderr, "outer let go next|");
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 1);
    const std::string refused(store::kNotWrittenAfterFailure);
    EXPECT_EQ(child.stderrText, "inner let go|" + refused + "|" + refused +
                                    "|outer let go next|handler:" + kSentence + "first|");
    const auto nodes = store::SdbGetNodeList();
    // The delete reported nothing in the child; that it was refused shows only in the record still
    // being here.
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].ManagerKey, Node("1.1.1.1").ManagerKey);
    EXPECT_EQ(store::ServerReadUserDefault("UserAutoUpdatekey").Value, "");
}

TEST_F(StoreTest, AFileThatIsNotADatabaseAlertsAtStartAndIsLeftAlone) {
    const std::string garbage(4096, 'x');
    zumFile::MustWriteFileWithMkdir(dbPath, garbage);
    auto child = RunInChild([] { store::InitServerDb(); });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.stderrText,
              kSentence + "znnsuywp72 26 file is encrypted or is not a database\n");
    // Shows that the file was not replaced by a new, empty database.
    EXPECT_EQ(zumFile::MustReadFile(dbPath), garbage);
}

TEST_F(StoreTest, FailedDeletesAndSettingWritesAlertAndEndTheProcess) {
    ASSERT_EQ(store::SdbSetServer(Node("1.1.1.1")), "");
    store::ResetServerDbForTest();
    const std::string locked = "znnsuywp72 5 database is locked";
    const std::vector<std::pair<std::function<void()>, std::string>> failing = {
        {[] { store::SdbDeleteNode(Node("1.1.1.1").ManagerKey); }, locked},
        {[] { store::ServerSetUserDefault("UserAutoUpdatekey", "1"); },
         "err: " + locked +
             " sql: REPLACE INTO `zum_6b315573657244656661756c74` (k, v) VALUES (?, ?)"},
    };
    for (const auto& [operation, errText] : failing) {
        // Named in the capture: clang 14 cannot capture a structured binding.
        auto child = RunInChild([&, &operation = operation] {
            // Opens the database before the lock is taken, so only the operation itself meets the
            // lock.
            store::InitServerDb();
            WriteLockHolder lock(dbPath);
            // Status 3 tells a lock that could not be taken from the alert's 1.
            if (!lock.ok()) std::_Exit(3);
            operation();
        });
        ASSERT_TRUE(child.exited);
        EXPECT_EQ(child.status, 1);
        EXPECT_EQ(child.stderrText, kSentence + errText + "\n");
    }
    // An empty Err means the record was found, so the failed delete removed nothing.
    EXPECT_EQ(store::SdbGetNodeByKey(Node("1.1.1.1").ManagerKey).Err, "");
}

TEST_F(StoreTest, AWriteFailureReachesTheCallerAndKeepsWhatWasStored) {
    ASSERT_EQ(store::SdbSetServer(Node("1.1.1.1")), "");
    store::ResetServerDbForTest();
    auto child = RunInChild([] {
        store::InitServerDb();
        ::signal(SIGXFSZ, SIG_IGN);
        // No file may grow past 64 KiB, so the name of 256 KiB below cannot be written. With
        // SIGXFSZ ignored the write returns an error instead of killing the child, and the limit
        // ends with the child.
        struct rlimit limit {
            64 * 1024, 64 * 1024
        };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        store::NodeModel big = Node("2.2.2.2");
        big.NodeName = std::string(256 * 1024, 'n');
        std::string err = store::SdbSetServer(big);
        std::fprintf(stderr, "%s", err.c_str());
        // Status 2 means that the oversized write was reported as a success.
        std::_Exit(err.empty() ? 2 : 0);
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0) << child.stderrText;
    EXPECT_TRUE(child.stderrText.starts_with("err: ")) << child.stderrText;
    auto nodes = store::SdbGetNodeList();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].NodeName, "node 1.1.1.1");
}
