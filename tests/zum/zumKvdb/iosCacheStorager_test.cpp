/*
 * The tests check a store that keeps its entries in a JSON file, with "zum_" put before each key.
 * A write goes to a temporary file that is then renamed over the old one, and entries the store
 * does not own are carried along. The fixture gives each test its own folder, and a second store
 * on the same path shows what really reached the disk. The last tests cover how the default path
 * follows the environment and how the default store lays the encrypted map over this file.
 */
#include "zumKvdb/iosCacheStorager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "kvdbTestSupport.h"
#include "support/TempDir.h"
#include "zumFile/zumFile.h"

namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const std::string& path) {
    // st_mode also carries the file type. The mask drops it, so a regular file with mode 0100600
    // compares as 0600.
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

std::vector<std::string> FolderEntries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename());
    // directory_iterator gives no fixed order, so the names are sorted before they are compared
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
}

class PreferencesFile : public ::testing::Test {
  protected:
    std::string Path() const { return dir_ / "config/VelmoraServer/preferences.json"; }
    std::string Get(zumKvdb::CacheStorager& store, const std::string& key) {
        std::string value = "unchanged";
        EXPECT_FALSE(store.Get(key, value));
        return value;
    }

    TempDir dir_;
};

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
  public:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // The old value is copied before the variable changes, because the pointer from getenv may
        // not outlive setenv. nullopt records a variable that was not set, which differs from one
        // set to "".
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // Undoing in reverse lets the oldest value win. If a name went from A to B to C, the saved
        // values are A and B, and going backwards restores B and then A.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

TEST_F(PreferencesFile, WritesOwnerOnlyFileInNewOwnerOnlyFolders) {
    zumKvdb::IosCacheStorager store(Path());
    // A file that does not exist yet reads as empty, without an error.
    EXPECT_EQ(Get(store, "k"), "");
    ASSERT_FALSE(store.Set("k", "v"));
    EXPECT_EQ(Get(store, "k"), "v");
    EXPECT_EQ(ModeOf(Path()), 0600u);
    EXPECT_EQ(ModeOf(dir_ / "config/VelmoraServer"), 0700u);
    EXPECT_EQ(ModeOf(dir_ / "config"), 0700u);
    auto json = nlohmann::json::parse(zumFile::MustReadFile(Path()));
    EXPECT_EQ(json, nlohmann::json({{"zum_k", "v"}}));
    // Nothing is left beside the file once the write is done.
    EXPECT_EQ(FolderEntries(dir_ / "config/VelmoraServer"),
              std::vector<std::string>{"preferences.json"});

    // This store has nothing in memory from the first one, so the value must come from the file.
    zumKvdb::IosCacheStorager restarted(Path());
    EXPECT_EQ(Get(restarted, "k"), "v");
}

TEST_F(PreferencesFile, KeepsOtherEntriesOfTheFile) {
    zumFile::MustWriteFileWithMkdir(Path(), R"({"other": "kept", "zum_k": "old"})");
    zumKvdb::IosCacheStorager store(Path());
    EXPECT_EQ(Get(store, "k"), "old");
    ASSERT_FALSE(store.Set("k", "new"));
    EXPECT_EQ(nlohmann::json::parse(zumFile::MustReadFile(Path())),
              nlohmann::json({{"other", "kept"}, {"zum_k", "new"}}));
}

TEST_F(PreferencesFile, DamagedFileIsLoggedOnceReadAsEmptyAndReplacedWhole) {
    // The damage covers an object cut short, an array, a value that is not a string, bytes that
    // are not JSON and an empty file.
    for (const char* damaged :
         {"{\"zum_k\": \"v\"", "[\"zum_k\", \"v\"]", "{\"zum_k\": 5}", "\x01garbage", ""}) {
        zumFile::MustWriteFileWithMkdir(Path(), damaged);
        LogCapture log;
        zumKvdb::IosCacheStorager store(Path());
        EXPECT_EQ(Get(store, "k"), "") << damaged;
        // The second Get must not log the same damage again.
        EXPECT_EQ(Get(store, "k"), "") << damaged;
        ASSERT_EQ(log.Lines().size(), 1u) << damaged;
        EXPECT_TRUE(log.Lines()[0].starts_with("error IosCacheStorager load")) << log.Lines()[0];
        ASSERT_FALSE(store.Set("k2", "v2"));
        // Nothing is salvaged from the damaged text: the old "zum_k" is gone and just the new
        // entry remains.
        EXPECT_EQ(nlohmann::json::parse(zumFile::MustReadFile(Path())),
                  nlohmann::json({{"zum_k2", "v2"}}));
        EXPECT_EQ(log.Lines().size(), 1u);
    }
}

TEST_F(PreferencesFile, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    zumKvdb::IosCacheStorager store(Path());
    ASSERT_FALSE(store.Set("k", "v"));
    std::string before = zumFile::MustReadFile(Path());
    // The folder entry is replaced by a folder, so the final rename must fail.
    std::string blocked = dir_ / "config/VelmoraServer/blocked.json";
    // A file cannot be renamed over a folder, so the write gets as far as its last step and fails
    // there. That is the point where a temporary file could be left behind.
    fs::create_directories(blocked + "/inside");
    zumKvdb::IosCacheStorager blockedStore(blocked);
    zumErr::Err err = blockedStore.Set("k", "other");
    ASSERT_TRUE(err);
    EXPECT_NE(err->Text().find("[zumKvdb] rename"), std::string::npos) << err->Text();
    EXPECT_EQ(FolderEntries(dir_ / "config/VelmoraServer"),
              (std::vector<std::string>{"blocked.json", "preferences.json"}));
    EXPECT_EQ(zumFile::MustReadFile(Path()), before);

    // A file where a folder must be gives an error too, not a crash.
    zumKvdb::IosCacheStorager underFile(Path() + "/nested.json");
    // Part of this path is the regular file preferences.json, so the folder for nested.json cannot
    // be made.
    EXPECT_TRUE(underFile.Set("k", "v"));
}

TEST_F(PreferencesFile, ClearIsNotSupported) {
    zumKvdb::IosCacheStorager store(Path());
    // Clear reports by throwing a zumErr::Error, not through its return value. FAIL is reached if
    // it returns normally.
    try {
        store.Clear();
        FAIL() << "Clear returned";
    } catch (const zumErr::Error& e) {
        EXPECT_EQ(e.Text(), "TODO Implment");
    }
}

TEST(PreferencesPath, FollowsXdgConfigHomeElseHome) {
    // XDG_CONFIG_HOME counts only as an absolute path. Unset, empty or relative, it gives way to
    // ".config" under HOME, and with neither variable set the path is empty.
    struct Case {
        const char* xdg;
        const char* home;
        const char* want;
    } cases[] = {
        {"/x/cfg", "/home/u", "/x/cfg/VelmoraServer/preferences.json"},
        {nullptr, "/home/u", "/home/u/.config/VelmoraServer/preferences.json"},
        {"", "/home/u", "/home/u/.config/VelmoraServer/preferences.json"},
        {"relative/cfg", "/home/u", "/home/u/.config/VelmoraServer/preferences.json"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so the old environment is back before the next case starts.
        ScopedEnv env;
        env.Set("XDG_CONFIG_HOME", c.xdg);
        env.Set("HOME", c.home);
        EXPECT_EQ(zumKvdb::DefaultPreferencesPath(), c.want);
    }
}

TEST(DefaultStore, KeepsTheEncryptedMapInTheUserPreferences) {
    TempDir dir;
    ScopedEnv env;
    // This must come before the default store is first used, so that its path leads into the
    // temporary folder and not to the user's own preferences.
    env.Set("XDG_CONFIG_HOME", dir.path().c_str());
    std::string value = "unchanged";
    ASSERT_FALSE(zumKvdb::Get("a", value));
    EXPECT_EQ(value, "");
    ASSERT_FALSE(zumKvdb::Set("a", "1"));
    ASSERT_FALSE(zumKvdb::Get("a", value));
    EXPECT_EQ(value, "1");

    std::string path = dir / "VelmoraServer/preferences.json";
    auto json = nlohmann::json::parse(zumFile::MustReadFile(path));
    // The file holds one entry however many keys the map has. The key "a" exists only inside the
    // encrypted text.
    ASSERT_EQ(json.size(), 1u);
    ASSERT_TRUE(json.contains("zum_d4m65rugxg"));
    // Building the two layers by hand over the same file shows that the default store is made of
    // just these.
    auto reloaded =
        zumKvdb::NewEncryptCacheStorage(std::make_shared<zumKvdb::IosCacheStorager>(path));
    ASSERT_FALSE(reloaded->Get("a", value));
    EXPECT_EQ(value, "1");
}
