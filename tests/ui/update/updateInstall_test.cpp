// The cache folders of the download and the atomic replacement of the installed bundle.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <chrono>
#include <filesystem>

#include "support/TempDir.h"
#include "update/LocalCacheDirectory.h"
#include "update/bundleInstall.h"
#include "zumFile/zumFile.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// This follows symbolic links, so a link's own time has to be set another way.
void SetModified(const std::string& path, std::chrono::seconds ago) {
    const auto when = fs::file_time_type::clock::now() - ago;
    fs::last_write_time(path, when);
}

// Entries of the folder other than the named ones (leftover siblings of an install).
std::vector<std::string> OthersIn(const std::string& dir, const std::string& except) {
    // The iterator skips "." and ".." but not hidden names, so a leftover with a leading dot is
    // reported as well.
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename() != except) others.push_back(entry.path().filename());
    return others;
}

// Sets an environment variable, or unsets it when given null, for the length of a scope. Nested
// objects on the same name unwind in reverse order, so each puts back what it found. The name is
// kept as a pointer and must outlive the object; the tests pass literals.
class Env {
  public:
    Env(const char* name, const char* value) : name_(name) {
        // The old value is copied because the pointer from `getenv` may not survive the change
        // below. An empty optional means the variable was unset, which differs from being set to
        // an empty string.
        if (const char* old = ::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~Env() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(LocalCacheDirectory, CachePathFollowsXdgCacheHomeElseHome) {
    Env home("HOME", "/home/u");
    {
        Env xdg("XDG_CACHE_HOME", "/var/cache/u");
        EXPECT_EQ(LocalCacheDirectory::cachePathForBundleIdentifier("velmora-node-manager"),
                  "/var/cache/u/velmora-node-manager");
    }
    {
        // A relative value is not a valid XDG folder.
        Env xdg("XDG_CACHE_HOME", "cache");
        EXPECT_EQ(LocalCacheDirectory::cachePathForBundleIdentifier("id"), "/home/u/.cache/id");
    }
    Env xdg("XDG_CACHE_HOME", nullptr);
    EXPECT_EQ(LocalCacheDirectory::cachePathForBundleIdentifier("id"), "/home/u/.cache/id");
    // Joined to the cache folder, these would name the folder itself, its parent or something
    // deeper, not one direct child. An empty result is the refusal.
    for (const char* identifier : {"", "..", ".", "a/b"})
        EXPECT_EQ(LocalCacheDirectory::cachePathForBundleIdentifier(identifier), "") << identifier;
    // With both variables unset there is no base left to build a path from.
    Env noHome("HOME", nullptr);
    EXPECT_EQ(LocalCacheDirectory::cachePathForBundleIdentifier("id"), "");
}

TEST(LocalCacheDirectory, RemovesOnlyFirstLevelEntriesAnHourOld) {
    TempDir dir;
    const std::string base = dir / "PersistentDownloads";
    zumFile::MustWriteFileWithMkdir(base + "/old/Velmora Node Manager1.3/u.zip", "z");
    zumFile::MustWriteFileWithMkdir(base + "/young/deep-old/file", "f");
    zumFile::MustWriteFileWithMkdir(base + "/old-file", "f");
    zumFile::MustWriteFileWithMkdir(dir / "outside/keep", "k");
    fs::create_symlink(dir / "outside", base + "/old-link");
    // Times are set only after the tree is complete, since adding an entry to a folder refreshes
    // that folder's own time.
    SetModified(base + "/old", 2h);
    // One second past the hour must go, while "young" at 59 minutes must stay. The five-hour-old
    // folder inside "young" shows that age is judged at the first level only.
    SetModified(base + "/old-file", 3601s);
    SetModified(base + "/young/deep-old", 5h);
    SetModified(base + "/young", 59min);
    // The link's own time counts, not its target's.
    const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 7200, 0}};
    // The access time is left alone and the modification time goes back 7200 seconds, two hours.
    // Without the no-follow flag the call would age the "outside" folder instead.
    ASSERT_EQ(::utimensat(AT_FDCWD, (base + "/old-link").c_str(), times, AT_SYMLINK_NOFOLLOW), 0);

    LocalCacheDirectory::removeOldItemsInDirectory(Q(base));
    EXPECT_FALSE(fs::exists(base + "/old"));
    EXPECT_FALSE(fs::exists(base + "/old-file"));
    // `symlink_status` looks at the link itself; a plain `exists` would follow it and also report
    // false for a link left dangling.
    EXPECT_FALSE(fs::exists(fs::symlink_status(base + "/old-link")));
    EXPECT_TRUE(fs::exists(base + "/young/deep-old/file"));
    EXPECT_TRUE(fs::exists(dir / "outside/keep"));

    LocalCacheDirectory::removeOldItemsInDirectory(Q(dir / "missing"));  // nothing to do
}

TEST(LocalCacheDirectory, UniqueFolderHasNineCharactersAndItsParentsAreMade) {
    TempDir dir;
    const QString base = Q(dir / "a/b/PersistentDownloads");
    const QString first = LocalCacheDirectory::createUniqueDirectoryInDirectory(base);
    const QString second = LocalCacheDirectory::createUniqueDirectoryInDirectory(base);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.startsWith(base + "/"));
    // The offset skips the base and the slash after it, leaving only the generated name.
    EXPECT_EQ(first.mid(base.size() + 1).size(), 9);
    EXPECT_TRUE(QDir(first).exists());
    // All nine characters are random, not only the six the C library fills.
    bool someHeadRandom = false;
    // A random head could be "XXX" by chance, so eight names are made and one with another head is
    // enough.
    for (int i = 0; i < 8; ++i) {
        const QString made = LocalCacheDirectory::createUniqueDirectoryInDirectory(base);
        someHeadRandom = someHeadRandom || !made.mid(base.size() + 1).startsWith("XXX");
    }
    EXPECT_TRUE(someHeadRandom);

    // A name of 1100 characters is beyond the usual 255-byte limit for one path component, so the
    // folder cannot be made and the result is empty.
    EXPECT_EQ(
        LocalCacheDirectory::createUniqueDirectoryInDirectory(base + "/" + QString(1100, 'x')), "");
    EXPECT_EQ(LocalCacheDirectory::createUniqueDirectoryInDirectory(""), "");
}

// An installed bundle and its replacement, each with one file the other lacks, so a merge of the
// two can be told from a true replacement. `dir` must stay the first member because both paths are
// built from it.
struct Apps {
    TempDir dir;
    std::string target = dir / "Applications/Velmora Node Manager.app";
    std::string source = dir / "new/Velmora Node Manager.app";

    Apps() {
        zumFile::MustWriteFileWithMkdir(target + "/bin/velmora-node-manager", "old");
        zumFile::MustWriteFileWithMkdir(target + "/lib/only-in-old.so", "old");
        zumFile::MustWriteFileWithMkdir(source + "/bin/velmora-node-manager", "new");
        zumFile::MustWriteFileWithMkdir(source + "/share/notes.txt", "new");
        ::chmod((source + "/bin/velmora-node-manager").c_str(), 0755);
        ::chmod((source + "/share/notes.txt").c_str(), 0644);
    }
};

TEST(BundleInstall, ReplacesTheInstalledBundleAndLeavesNothingBehind) {
    Apps apps;
    // An empty optional means success; a set one carries the error.
    ASSERT_EQ(bundleInstall::InstallBundleAtomically(apps.source, apps.target), std::nullopt);
    EXPECT_EQ(zumFile::MustReadFile(apps.target + "/bin/velmora-node-manager"), "new");
    // A copy laid over the old bundle would have kept this file.
    EXPECT_FALSE(fs::exists(apps.target + "/lib/only-in-old.so"));
    struct stat st {};
    ASSERT_EQ(::stat((apps.target + "/bin/velmora-node-manager").c_str(), &st), 0);
    // The mask drops the file-type bits. Both modes were set with `chmod` in the fixture, so the
    // umask has no part in what is expected here.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    ASSERT_EQ(::stat((apps.target + "/share/notes.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_TRUE(OthersIn(apps.dir / "Applications", "Velmora Node Manager.app").empty());
    // The source stays for the caller to clean up.
    EXPECT_TRUE(fs::exists(apps.source + "/share/notes.txt"));
}

TEST(BundleInstall, InstallsIntoAMissingApplicationsFolder) {
    TempDir dir;
    zumFile::MustWriteFileWithMkdir(dir / "src/bin/velmora-node-manager", "new");
    // Neither "home" nor "Applications" exists yet, and the source folder is called "src", so the
    // installed name has to come from the target path.
    const std::string target = dir / "home/Applications/Velmora Node Manager.app";
    ASSERT_EQ(bundleInstall::InstallBundleAtomically(dir / "src", target), std::nullopt);
    EXPECT_EQ(zumFile::MustReadFile(target + "/bin/velmora-node-manager"), "new");
}

TEST(BundleInstall, FailedCopyLeavesTheOldBundleInPlace) {
    Apps apps;
    // A named pipe cannot be copied as a file: the copy fails part-way.
    ASSERT_EQ(::mkfifo((apps.source + "/share/zz-pipe").c_str(), 0600), 0);
    const zumErr::Err err = bundleInstall::InstallBundleAtomically(apps.source, apps.target);
    ASSERT_TRUE(err);
    // The text pins the failure to the pipe, so an unrelated error cannot make the test pass.
    EXPECT_NE(err->Text().find("not a regular file"), std::string::npos) << err->Text();
    EXPECT_EQ(zumFile::MustReadFile(apps.target + "/bin/velmora-node-manager"), "old");
    EXPECT_TRUE(fs::exists(apps.target + "/lib/only-in-old.so"));
    // The half-made copy must be gone too, not just kept out of the bundle's place.
    EXPECT_TRUE(OthersIn(apps.dir / "Applications", "Velmora Node Manager.app").empty());

    // A source that does not exist is also reported as an error, and the installed program still
    // reads "old".
    EXPECT_TRUE(bundleInstall::InstallBundleAtomically(apps.dir / "missing", apps.target));
    EXPECT_EQ(zumFile::MustReadFile(apps.target + "/bin/velmora-node-manager"), "old");
}

}  // namespace
