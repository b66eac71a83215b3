/*
 * Checks the permission bits of the folders and files the store creates, and that opening it again
 * tightens its own ones if they were left open. The modes of new files depend on the umask, so
 * each test sets one through UmaskGuard, which restores the old value when the test ends.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "store/store.h"
#include "storeFixture.h"

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // Drops the file type but keeps the setuid, setgid and sticky bits, so a match with 0700 rules
    // those out too.
    return st.st_mode & 07777;
}

class UmaskGuard {
  public:
    explicit UmaskGuard(mode_t m) : old_(::umask(m)) {}
    ~UmaskGuard() { ::umask(old_); }

  private:
    mode_t old_;
};

void StoreOneRecord() {
    store::NodeModel n;
    n.ManagerKey = "vmnm://?ip=1.1.1.1&k=psk";
    n.NodeName = "n";
    ASSERT_EQ(store::SdbSetServer(n), "");
}

}  // namespace

TEST_F(StoreTest, FoldersTheStoreCreatesAreOwnerOnlyAndItsFiles0600) {
    // Under 022 a folder requested with 0777 comes out as 0755, so owner-only modes cannot come
    // from the umask.
    UmaskGuard mask(022);
    StoreOneRecord();
    for (const std::string& folder :
         {dataDir, dataDir + "/VelmoraServer", dataDir + "/VelmoraServer/DB"}) {
        EXPECT_EQ(ModeOf(folder), 0700u) << folder;
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        ASSERT_TRUE(std::filesystem::exists(dbPath + suffix)) << suffix;
        EXPECT_EQ(ModeOf(dbPath + suffix), 0600u) << suffix;
    }
}

TEST_F(StoreTest, OwnFoldersAndFilesLeftOpenEarlierAreTightenedTheDataFolderIsNot) {
    UmaskGuard mask(0);
    std::filesystem::create_directories(dataDir + "/VelmoraServer/DB");
    ::chmod(dataDir.c_str(), 0755);
    ::chmod((dataDir + "/VelmoraServer").c_str(), 0777);
    ::chmod((dataDir + "/VelmoraServer/DB").c_str(), 0777);
    StoreOneRecord();
    // Makes the next InitServerDb open the database afresh; the tightening is expected there.
    store::ResetServerDbForTest();
    ::chmod(dbPath.c_str(), 0666);
    ::chmod((dbPath + "-wal").c_str(), 0666);

    store::InitServerDb();
    EXPECT_EQ(ModeOf(dataDir), 0755u);
    EXPECT_EQ(ModeOf(dataDir + "/VelmoraServer"), 0700u);
    EXPECT_EQ(ModeOf(dataDir + "/VelmoraServer/DB"), 0700u);
    EXPECT_EQ(ModeOf(dbPath), 0600u);
    // SQLite may remove the -wal file when the last connection closes, so it need not be there.
    if (std::filesystem::exists(dbPath + "-wal")) {
        EXPECT_EQ(ModeOf(dbPath + "-wal"), 0600u);
    }
}
