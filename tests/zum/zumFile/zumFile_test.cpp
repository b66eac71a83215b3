/*
 * Tests the file helpers on real files in a temporary folder, down to permission bits, errno
 * values and what is left in the folder. The Must functions report failure by throwing
 * zumErr::Error, while Chmod and WriteFileAtomic return the error, so a result that tests false
 * means success. The AtomicWrite tests list the folder after both successes and failures, because
 * a forgotten temporary would show there. The UniqueFd tests ask the kernel which descriptors are
 * still open.
 */
#include "zumFile/zumFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <utility>
#include <vector>

#include "support/TempDir.h"
#include "zumFile/uniqueFd.h"

namespace {

// The mask keeps the permission, setuid, setgid and sticky bits and drops the file type. When stat
// fails, the failure is recorded and the zeroed struct gives 0.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The mask belongs to the whole process, so it is put back at the end of the scope. Declared after
// the TempDir, the guard is destroyed before it.
class UmaskGuard {
  public:
    explicit UmaskGuard(mode_t m) : old_(::umask(m)) {}
    ~UmaskGuard() { ::umask(old_); }

  private:
    mode_t old_;
};

}  // namespace

TEST(File, WriteThenReadRoundTripsAndTruncates) {
    TempDir dir;
    std::string path = dir / "a.bin";
    // These are 21 bytes: 12, the nul and 8 more. The shorter second write must leave none of them
    // behind.
    zumFile::MustWriteFile(path, std::string("long content\0with nul", 21));
    zumFile::MustWriteFile(path, "short");
    EXPECT_EQ(zumFile::MustReadFile(path), "short");
}

TEST(File, WriteRefusesAnEmptyPath) {
    try {
        zumFile::MustWriteFile("", "x");
        FAIL();
    } catch (const zumErr::Error& e) {
        EXPECT_STREQ(e.what(), "[MustWriteFile] path==\"\"");
    }
}

TEST(File, WriteWithMkdirCreatesParentsAs0777RegardlessOfMask) {
    TempDir dir;
    UmaskGuard mask(022);
    zumFile::MustWriteFileWithMkdir(dir / "x/y/z.txt", "hi");
    // Under mask 022 a plain mkdir with 0777 gives 0755, so the write bits for group and others
    // have to be set in a separate step.
    EXPECT_EQ(ModeOf(dir / "x"), 0777u);
    EXPECT_EQ(ModeOf(dir / "x/y"), 0777u);
    EXPECT_EQ(ModeOf(dir / "x/y/z.txt"), 0755u);  // files keep the mask
    EXPECT_EQ(zumFile::MustReadFile(dir / "x/y/z.txt"), "hi");
}

TEST(File, MkdirOnExistingFolderIsFineOnAFileRaisesNotADirectory) {
    TempDir dir;
    zumFile::MustMkdir777(dir.path());
    zumFile::MustWriteFile(dir / "f", "");
    try {
        zumFile::MustMkdir777(dir / "f");
        FAIL();
    } catch (const zumErr::Error& e) {
        EXPECT_NE(e.Text().find("mkdir"), std::string::npos);
        EXPECT_NE(e.Text().find(dir / "f"), std::string::npos);
        EXPECT_NE(e.Text().find("Not a directory"), std::string::npos);
        // Either kind of errno is accepted here; the message checked above is what is fixed.
        EXPECT_TRUE(zumFile::ErrorIsFileNotFound(e) || e.SysErrno() == ENOTDIR);
    }
}

TEST(File, DeleteRemovesTreesAndIgnoresMissingPaths) {
    TempDir dir;
    zumFile::MustWriteFileWithMkdir(dir / "t/u/v", "1");
    zumFile::MustDelete(dir / "t");
    EXPECT_FALSE(std::filesystem::exists(dir / "t"));
    EXPECT_NO_THROW(zumFile::MustDelete(dir / "never-there"));
}

TEST(File, ReadOfMissingFileIsFileNotFound) {
    TempDir dir;
    try {
        zumFile::MustReadFile(dir / "missing");
        FAIL();
    } catch (const zumErr::Error& e) {
        EXPECT_TRUE(zumFile::ErrorIsFileNotFound(e));
    }
}

TEST(File, ChmodSetsBits) {
    TempDir dir;
    zumFile::MustWriteFile(dir / "f", "");
    zumFile::MustChmod(dir / "f", 0600);
    EXPECT_EQ(ModeOf(dir / "f"), 0600u);
    // Chmod returns the error for the missing file instead of throwing it.
    EXPECT_TRUE(zumFile::Chmod(dir / "missing", 0600).has_value());
}

TEST(File, FullPathIsAbsoluteAndClean) {
    // The single dot goes, b is cancelled by the .. behind it, the double slash becomes one and
    // the trailing slash is dropped.
    EXPECT_EQ(zumFile::MustGetFullPath("/a/./b/../c//d/"), "/a/c/d");
    std::string rel = zumFile::MustGetFullPath("x/../y");
    EXPECT_EQ(rel.front(), '/');
    EXPECT_EQ(rel.substr(rel.size() - 2), "/y");
}

TEST(File, TrimAsciiSpaceTakesBlanksAndLineBreaksOffBothEndsOnly) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {"  vmnm://?ip=1.2.3.4&k=a b\r\n", "vmnm://?ip=1.2.3.4&k=a b"},
        {"x", "x"},
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // a no-break space is not ASCII
    };
    for (const auto& [text, trimmed] : cases)
        EXPECT_EQ(zumFile::TrimAsciiSpace(text), trimmed) << text;
}

TEST(File, IsInSliceComparesWholeTexts) {
    std::vector<std::string> list{"a", "bc"};
    EXPECT_TRUE(zumFile::IsInSlice(list, "bc"));
    EXPECT_FALSE(zumFile::IsInSlice(list, "b"));
}

namespace {

std::vector<std::string> FolderEntries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before tests compare them
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
}

// F_GETFD fails on a closed descriptor. The kernel hands out the lowest free number again, so the
// answer holds only as long as nothing else has been opened since the close.
bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

// Both ends of a fresh pipe; the test owns whichever it does not hand over.
std::pair<int, int> Pipe() {
    int fds[2] = {-1, -1};
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    return {fds[0], fds[1]};
}

}  // namespace

TEST(AtomicWrite, ReplacesTheFileWithTheModeAskedForWhateverTheMaskAndLeavesNoTemporary) {
    TempDir dir;
    // Mask 0 takes nothing off a mode and the old file has 0644, so the 0600 found below can come
    // only from the argument.
    UmaskGuard mask(0);
    zumFile::MustWriteFile(dir / "f", "old and longer content");
    ASSERT_EQ(::chmod((dir / "f").c_str(), 0644), 0);

    ASSERT_FALSE(zumFile::WriteFileAtomic(dir / "f", std::string("new\0x", 5), 0600));

    EXPECT_EQ(zumFile::MustReadFile(dir / "f"), std::string("new\0x", 5));
    EXPECT_EQ(ModeOf(dir / "f"), 0600u);
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"f"});
}

TEST(AtomicWrite, AFailedWriteKeepsTheOldFileAndSaysWhatFailed) {
    TempDir dir;
    zumFile::MustWriteFile(dir / "f", "old");
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0700), 0);

    // A folder where the file should go: the rename fails after the write.
    zumErr::Err intoFolder = zumFile::WriteFileAtomic(dir / "sub", "new", 0600);
    ASSERT_TRUE(intoFolder);
    // The slash binds before the plus, so the text must start with rename and the full path of the
    // temporary, which lies beside its target.
    EXPECT_TRUE(intoFolder->Text().starts_with("rename " + dir / "sub.tmp-")) << intoFolder->Text();
    EXPECT_EQ(intoFolder->SysErrno(), EISDIR);

    // Unlike MustWriteFileWithMkdir, this call makes no parent folder.
    zumErr::Err noFolder = zumFile::WriteFileAtomic(dir / "missing/f", "new", 0600);
    ASSERT_TRUE(noFolder);
    EXPECT_EQ(noFolder->SysErrno(), ENOENT);

    EXPECT_EQ(zumFile::MustReadFile(dir / "f"), "old");
    // Neither failure leaves a temporary behind.
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"f", "sub"}));
}

TEST(AtomicWrite, RemovesTemporariesOfKilledWritersOnlyOnceTheyAreStale) {
    TempDir dir;
    // A temporary is named after its target, then .tmp- and six characters. The stale one is
    // removed, the recent one may belong to a writer still at work, and the one for g belongs to
    // another target, however old it is.
    const std::string stale = dir / "f.tmp-AAAAAA";
    const std::string recent = dir / "f.tmp-BBBBBB";
    const std::string otherFile = dir / "g.tmp-CCCCCC";
    for (const std::string& path : {stale, recent, otherFile})
        zumFile::MustWriteFile(path, "left over");
    // Five minutes must count as stale, so the age limit has to stay below that.
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
    std::filesystem::last_write_time(stale, longAgo);
    std::filesystem::last_write_time(otherFile, longAgo);

    ASSERT_FALSE(zumFile::WriteFileAtomic(dir / "f", "x", 0600));

    EXPECT_EQ(FolderEntries(dir.path()),
              (std::vector<std::string>{"f", "f.tmp-BBBBBB", "g.tmp-CCCCCC"}));
}

TEST(UniqueFd, ClosesOnceWhereverTheDescriptorMoves) {
    auto [a, b] = Pipe();
    {
        zumFile::UniqueFd first(a);
        zumFile::UniqueFd moved(std::move(first));
        // A moved-from owner holds nothing, so its destructor cannot close the descriptor a second
        // time.
        EXPECT_FALSE(first.Valid());
        EXPECT_EQ(moved.Get(), a);

        zumFile::UniqueFd target(b);
        target = std::move(moved);  // b is closed here, a lives on in target
        EXPECT_FALSE(IsOpen(b));
        EXPECT_TRUE(IsOpen(a));
        zumFile::UniqueFd& same = target;
        // A move onto itself must neither close the descriptor nor lose it.
        target = std::move(same);
        EXPECT_TRUE(IsOpen(a));
    }
    EXPECT_FALSE(IsOpen(a));
}

TEST(UniqueFd, ReleaseHandsOverAndResetToTheSameDescriptorKeepsIt) {
    auto [a, b] = Pipe();
    zumFile::UniqueFd owner(a);
    owner.Reset(a);
    EXPECT_TRUE(IsOpen(a));
    // After Release the owner has nothing to close, so the Reset that follows leaves a open.
    EXPECT_EQ(owner.Release(), a);
    owner.Reset();
    EXPECT_TRUE(IsOpen(a));
    owner.Reset(b);
    // Taking another descriptor closes the one held, here b. The owner has a again and closes it
    // when the test ends.
    owner.Reset(a);
    EXPECT_FALSE(IsOpen(b));
    EXPECT_TRUE(IsOpen(a));
}
