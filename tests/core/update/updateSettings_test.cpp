/*
 * Checks the two update settings, the automatic update flag and the skipped versions, which share
 * one table of the store. Cases change them through the update functions or write raw texts
 * through ServerDb, then read the decision back. Two cases put a damaged table in place first, to
 * show how differently the two reads treat a failure.
 */
#include "update/update.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "store/serverDb.h"
#include "support/TempDir.h"
#include "zumFile/zumFile.h"

namespace {

// Each test gets its own data folder and a store that opens afresh.
class UpdateSettings : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", dataDir.c_str(), 1);
        store::ResetServerDbForTest();
    }
    // Runs before the members are destroyed, so the store is reset while its folder still exists.
    void TearDown() override { store::ResetServerDbForTest(); }

    // Puts a settings table in place whose columns the store cannot read.
    void DamageSettingsTable() {
        // SQLite creates a database file but not the folders above it.
        zumFile::MustMkdirForFile777(dbPath);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
        // "zum_" + hex of "k1UserDefault"
        int rc = sqlite3_exec(db,
                              "CREATE TABLE zum_6b31557365724465666175"
                              "6c74 (x)",
                              nullptr, nullptr, nullptr);
        // Closed before the result is checked, because a failing ASSERT returns at once and would
        // leave the handle open.
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK);
    }

    TempDir dir;
    // The three members are initialized in this order, each from the one before, so they must not
    // be rearranged.
    std::string dataDir = dir / "data";
    std::string dbPath = dataDir + "/VelmoraServer/DB/vm.db";
};

TEST_F(UpdateSettings, AutoUpdateFlagFollowsTheLastChange) {
    // With nothing stored yet, the flag reads as off.
    EXPECT_FALSE(update::ServerNeedAutoUpdate());
    update::ServerChangeAutoUpdate(true);
    EXPECT_TRUE(update::ServerNeedAutoUpdate());
    update::ServerChangeAutoUpdate(false);
    EXPECT_FALSE(update::ServerNeedAutoUpdate());
    update::ServerChangeAutoUpdate(true);

    // It is kept in the store, not in the process.
    store::ResetServerDbForTest();
    EXPECT_TRUE(update::ServerNeedAutoUpdate());
    EXPECT_EQ(store::ServerDb()->Get(store::k1UserDefault, "UserAutoUpdatekey").Value, "1");
}

// The text is compared exactly and not read as a number: "00" and " 0" count as on, and just "0"
// and the empty text count as off.
TEST_F(UpdateSettings, StoredTextsOtherThanZeroCountAsOn) {
    struct Case {
        const char* stored;
        bool on;
    } cases[] = {{"", false},  {"0", false},   {"1", true},
                 {"00", true}, {"true", true}, {" 0", true}};
    for (const auto& c : cases) {
        ASSERT_EQ(store::ServerDb()->Set(store::k1UserDefault, "UserAutoUpdatekey", c.stored), "");
        EXPECT_EQ(update::ServerNeedAutoUpdate(), c.on) << '"' << c.stored << '"';
    }
}

TEST_F(UpdateSettings, SkippedVersionIsNoLongerOffered) {
    EXPECT_TRUE(update::NeedUpdateForVersion("1.4"));
    // The version text itself becomes the key, with the value "1", in the same table as the other
    // settings.
    update::DontUpdateForVerion("1.4");
    EXPECT_FALSE(update::NeedUpdateForVersion("1.4"));
    EXPECT_TRUE(update::NeedUpdateForVersion("1.5"));
    EXPECT_TRUE(update::NeedUpdateForVersion("1.4 "));  // keys are exact bytes
    EXPECT_EQ(store::ServerDb()->Get(store::k1UserDefault, "1.4").Value, "1");
    // The skip list and the reminder flag do not touch each other.
    EXPECT_FALSE(update::ServerNeedAutoUpdate());
}

TEST_F(UpdateSettings, FailedReadOfASkippedVersionOffersIt) {
    DamageSettingsTable();
    // The failed read is not reported here: the version is simply offered, as if it had never been
    // skipped.
    EXPECT_TRUE(update::NeedUpdateForVersion("1.4"));
}

TEST_F(UpdateSettings, FailedReadOfTheAutoUpdateFlagEndsTheProcessWithTheAlert) {
    DamageSettingsTable();
    // The call runs in a child process, so the test itself survives the exit. Any exit code passes
    // but death by a signal does not, and the text must appear on the child's stderr.
    EXPECT_EXIT(
        update::ServerNeedAutoUpdate(), [](int status) { return WIFEXITED(status); },
        "Something went wrong with disk storage");
}

}  // namespace
