/*
 * Builds small archives in memory and feeds them to the two unpackers, one returning a map from
 * name to content and the other writing below a folder and returning the path of the result. Some
 * archives are altered after they are finished, by flipping bytes, cutting the end or rewriting
 * header fields, so that they disagree with themselves. Failures are compared as text, which
 * begins with the name of the function that raised them. The folder tests also look at the disk,
 * to see what was written or left out.
 */
#include "zumZip/zumZip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ZipBuilder.h"
#include "support/TempDir.h"
#include "zumErr/zumErr.h"
#include "zumFile/zumFile.h"

namespace {

using Files = std::map<std::string, std::string>;
namespace fs = std::filesystem;

// Returns an empty string when nothing was raised, so a missing error fails the comparison with an
// expected text.
std::string ErrorOf(const std::function<void()>& fn) {
    zumErr::Err err = zumErr::PanicToError(fn);
    return err ? err->Text() : "";
}

std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}

// Lists folders as well as files, relative to dir. The result is sorted because directory
// iteration has no guaranteed order.
std::vector<std::string> FilesBelow(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        out.push_back(fs::relative(e.path(), dir).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(ZipToFileList, ReadsStoredAndDeflatedEntries) {
    const std::string big = Repeat('z', 200000) + "end";
    std::string zip = ZipBuilder()
                          .Add("stored.txt", "plain bytes", ZIP_CM_STORE)
                          .Add("dir/deflated.bin", big, ZIP_CM_DEFLATE)
                          .Add("empty", "", ZIP_CM_STORE)
                          .Add(std::string("bin\xff.dat"), std::string("\0\1\2", 3))
                          .Finish();
    // One name is not valid UTF-8 and one content starts with a zero byte. Both must come back
    // byte for byte, as must the empty file.
    EXPECT_EQ(zumZip::MustZipUnarchiveToFileList(zip),
              (Files{{"stored.txt", "plain bytes"},
                     {"dir/deflated.bin", big},
                     {"empty", ""},
                     {std::string("bin\xff.dat"), std::string("\0\1\2", 3)}}));
}

TEST(ZipToFileList, SkipsFoldersLinksAndOtherSpecialEntries) {
    std::string zip = ZipBuilder()
                          .Add("keep.txt", "kept")
                          .AddDir("folder/")
                          .Add("link", "/etc/passwd", ZIP_CM_STORE, S_IFLNK | 0777)
                          .Add("fifo", "", ZIP_CM_STORE, S_IFIFO | 0644)
                          .Add("chardev", "", ZIP_CM_STORE, S_IFCHR | 0644)
                          .Add("dir-without-slash", "", ZIP_CM_STORE, S_IFDIR | 0755)
                          .Add("exec.sh", "#!/bin/sh", ZIP_CM_STORE, S_IFREG | 0755)
                          .Finish();
    // Only regular files are returned, whatever their permission bits. "dir-without-slash" can be
    // recognised as a folder by its mode alone.
    EXPECT_EQ(zumZip::MustZipUnarchiveToFileList(zip),
              (Files{{"keep.txt", "kept"}, {"exec.sh", "#!/bin/sh"}}));
}

TEST(ZipToFileList, RaisesOnDamagedArchives) {
    // Stored without compression, so this text appears literally in the archive and can be found
    // there to be damaged.
    const std::string content = "content that is stored as it is, to be damaged";
    const std::string good = ZipBuilder()
                                 .Add("a.txt", content, ZIP_CM_STORE)
                                 .Add("b.txt", Repeat('b', 5000), ZIP_CM_DEFLATE)
                                 .Finish();
    ASSERT_EQ(zumZip::MustZipUnarchiveToFileList(good).size(), 2u);

    std::string badCrc = good;
    // Turns the "t" at index 3 into "T". The size stays right and only the checksum can reveal the
    // change.
    badCrc[badCrc.find(content) + 3] ^= 0x20;

    std::string badDeflate = good;
    // The deflated data follows the second local header and its 5-byte name.
    size_t second = good.find("PK\3\4", 1);
    // The search starts at 1 to pass over the first local header at offset 0.
    ASSERT_NE(second, std::string::npos);
    // 30 bytes of fixed header and 5 of name lead to the data, and 2 more reach its third byte.
    badDeflate[second + 30 + 5 + 2] ^= 0x55;

    struct Case {
        const char* what;
        std::string bytes;
    };
    // A ZIP is read from its end, where the central directory and the end record are. Losing half
    // the file removes both, and losing 4 bytes is enough to break the end record.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"not a zip", "just some text that is not an archive"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"truncated end record", good.substr(0, good.size() - 4)},
        {"checksum", badCrc},
        {"deflate data", badDeflate},
    };
    for (const Case& c : cases) {
        std::string err = ErrorOf([&] { zumZip::MustZipUnarchiveToFileList(c.bytes); });
        // rfind with position 0 matches only at the very start, so the text has to begin with this
        // prefix.
        EXPECT_EQ(err.rfind("[MustZipUnarchiveToFileList] ", 0), 0u) << c.what << ": " << err;
    }
    EXPECT_NE(ErrorOf([&] { zumZip::MustZipUnarchiveToFileList(badCrc); }).find("CRC"),
              std::string::npos);
}

TEST(ZipToFileList, RefusesUnsupportedCompression) {
    std::string zip = ZipBuilder().Add("a", Repeat('a', 100)).Finish();
    // The method field is 2 bytes wide. The data is still deflated, so the refusal has to rest on
    // the declared method.
    PatchAllHeaders(zip, &ZipHeaderFields::method, 12, 2);  // bzip2
    EXPECT_EQ(ErrorOf([&] { zumZip::MustZipUnarchiveToFileList(zip); }),
              "[MustZipUnarchiveToFileList] unsupported compression method 12: a");
}

TEST(ZipToFileList, RefusesArchivesDeclaringMoreThanTheLimitBeforeUnpacking) {
    // Two entries that each declare 600 MiB: each alone is fine, together too much.
    std::string zip = ZipBuilder().Add("a", "x").Add("b", "y").Finish();
    // 600 MiB is 629145600 bytes, and twice that is 1258291200, above the limit of 1073741824. The
    // real contents are one byte each, so the sum of the declared sizes must trigger the error.
    PatchAllHeaders(zip, &ZipHeaderFields::uncompressedSize, 600u << 20, 4);
    EXPECT_EQ(ErrorOf([&] { zumZip::MustZipUnarchiveToFileList(zip); }),
              "[MustZipUnarchiveToFileList] archive unpacks to more than 1073741824 bytes");
}

TEST(ZipToFileList, RefusesAnEntryWhoseContentDisagreesWithItsDeclaredSize) {
    struct Case {
        std::string content;
        uint32_t declared;
        std::string error;
    };
    const std::vector<Case> cases = {
        // A small bomb: 1 MiB of zeros that claims to be 10 bytes is cut off early.
        {Repeat('\0', 1 << 20), 10,
         "[MustZipUnarchiveToFileList] entry larger than declared: entry"},
        {Repeat('s', 100), 1000, "[MustZipUnarchiveToFileList] entry shorter than declared: entry"},
    };
    for (const Case& c : cases) {
        std::string zip = ZipBuilder().Add("entry", c.content).Finish();
        // Only the declared size is changed. The checksum still fits the content, so the size
        // comparison itself has to find the difference in both directions.
        PatchAllHeaders(zip, &ZipHeaderFields::uncompressedSize, c.declared, 4);
        EXPECT_EQ(ErrorOf([&] { zumZip::MustZipUnarchiveToFileList(zip); }), c.error);
    }
}

TEST(ZipToDir, WritesTheBundleAndGivesItsTopFolder) {
    TempDir tmp;
    std::string zip =
        ZipBuilder()
            .AddDir("App.app/")
            .Add("App.app/Contents/Info.plist", "<plist/>")
            .Add("App.app/Contents/MacOS/App", "binary", ZIP_CM_STORE, S_IFREG | 0755)
            .Add("App.app/Contents/Frameworks/Current", "A", ZIP_CM_STORE, S_IFLNK | 0777)
            .Finish();
    // The folder is passed with a trailing slash here and without one below. The returned path
    // must be the same in form, with no doubled slash.
    EXPECT_EQ(zumZip::MustZipUnarchiveToDir(zip, tmp.path() + "/"), tmp / "App.app");
    EXPECT_EQ(zumFile::MustReadFile(tmp / "App.app/Contents/Info.plist"), "<plist/>");
    EXPECT_EQ(zumFile::MustReadFile(tmp / "App.app/Contents/MacOS/App"), "binary");
    // The link entry is not written at all.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "App.app/Contents/Frameworks/Current")));

    TempDir other;
    EXPECT_EQ(zumZip::MustZipUnarchiveToDir(zip, other.path()), other / "App.app");
}

TEST(ZipToDir, GivesTheFolderItselfWhenNoEntryIsInAFolder) {
    TempDir tmp;
    // The leading "./" must not count as a top folder, so the target folder itself is returned.
    std::string zip = ZipBuilder().Add("a.txt", "a").Add("./b.txt", "b").Finish();
    EXPECT_EQ(zumZip::MustZipUnarchiveToDir(zip, tmp.path()), tmp.path());
    EXPECT_EQ(FilesBelow(tmp.path()), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(ZipToDir, RefusesHostileNamesBeforeWritingAnything) {
    TempDir outer;
    // The target lies one level down, so a name that climbs out with ".." would land in outer,
    // where the listing below would show it.
    const std::string dir = outer / "unpack";
    zumFile::MustMkdir777(dir);
    struct Case {
        std::string name;
        std::string error;
    };
    // "a/.." stays within bounds but resolves to the folder itself, which is no name for a file,
    // and is refused with the same message.
    const std::vector<Case> cases = {
        {"../evil", "[MustZipUnarchiveToDir] entry name leaves the folder: ../evil"},
        {"a/../../evil", "[MustZipUnarchiveToDir] entry name leaves the folder: a/../../evil"},
        {"a/..", "[MustZipUnarchiveToDir] entry name leaves the folder: a/.."},
        {outer / "evil", "[MustZipUnarchiveToDir] absolute entry name: " + (outer / "evil")},
    };
    for (const Case& c : cases) {
        // "0-first" sorts before the hostile name, so a writer that checked as it
        // went would have written it already.
        std::string zip = ZipBuilder().Add("0-first", "x").Add(c.name, "evil").Finish();
        EXPECT_EQ(ErrorOf([&] { zumZip::MustZipUnarchiveToDir(zip, dir); }), c.error);
        // Finding "unpack" alone shows that it is still empty and that nothing was written beside
        // it.
        EXPECT_EQ(FilesBelow(outer.path()), std::vector<std::string>{"unpack"}) << c.name;
    }
}

TEST(ZipToDir, AcceptsDotDotThatStaysInside) {
    TempDir tmp;
    std::string zip = ZipBuilder().Add("a/../b/c.txt", "c").Finish();
    // The name resolves to b/c.txt, so the top folder is "b" and not the "a" it begins with.
    EXPECT_EQ(zumZip::MustZipUnarchiveToDir(zip, tmp.path()), tmp / "b");
    EXPECT_EQ(zumFile::MustReadFile(tmp / "b/c.txt"), "c");
}

TEST(ZipToDir, RefusesAnEmptyFolder) {
    std::string zip = ZipBuilder().Add("a", "a").Finish();
    // An empty path must be refused outright instead of being taken as some default place to
    // write.
    EXPECT_EQ(ErrorOf([&] { zumZip::MustZipUnarchiveToDir(zip, ""); }),
              "[MustZipUnarchiveToDir] dir==\"\"");
}
