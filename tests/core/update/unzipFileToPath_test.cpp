/*
 * Builds small archives, unpacks them and checks the returned bundle path and what is on disk.
 * Success gives the path of the top folder, while failure gives an empty string.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"
#include "update/update.h"
#include "zum/zumZip/ZipBuilder.h"
#include "zumFile/zumFile.h"

namespace {

namespace fs = std::filesystem;

// The file name is fixed, so each call in the same folder replaces the archive before it.
std::string WriteZip(const TempDir& dir, ZipBuilder& zip) {
    std::string path = dir / "update.zip";
    zumFile::MustWriteFile(path, zip.Finish());
    return path;
}

TEST(UnzipFileToPath, GivesTheBundleFolderWithExecutableFiles) {
    TempDir tmp;
    // The ELF marker is written as two literals because a hex escape swallows every hex digit
    // after it, and E is one.
    ZipBuilder zip;
    zip.Add("App.app/Contents/Info.plist", "<plist/>")
        .Add("App.app/Contents/MacOS/App",
             "\x7f"
             "ELF",
             ZIP_CM_STORE)
        .Add("App.app/Contents/Frameworks/Current", "Versions/A", ZIP_CM_STORE, S_IFLNK | 0777);
    std::string zipPath = WriteZip(tmp, zip);

    // The destination is tried with and without a trailing slash, and both must give a clean path.
    for (const std::string& dest : {tmp / "x/", tmp / "y"}) {
        std::string top = update::UnzipFileToPath(zipPath, dest);
        std::string cleanDest = zumFile::CleanPath(dest);
        EXPECT_EQ(top, cleanDest + "/App.app");
        EXPECT_EQ(zumFile::MustReadFile(top + "/Contents/Info.plist"), "<plist/>");
        struct stat st {};
        ASSERT_EQ(::stat((top + "/Contents/MacOS/App").c_str(), &st), 0);
        EXPECT_NE(st.st_mode & S_IXUSR, 0u);
        // symlink_status looks at the link itself. A plain exists would follow it and report false
        // for a dangling link, hiding that one was made.
        EXPECT_FALSE(fs::exists(fs::symlink_status(top + "/Contents/Frameworks/Current")));
    }
}

TEST(UnzipFileToPath, FailureGivesEmptyPathAndWritesNothingOutside) {
    TempDir tmp;
    const std::string dest = tmp / "dest";
    struct Case {
        const char* what;
        std::string entry;
    } hostile[] = {
        {"parent folder", "../evil"},
        {"parent inside a bundle", "App.app/../../evil"},
        {"absolute", "/" + (tmp / "evil").substr(1)},
    };
    for (const auto& c : hostile) {
        ZipBuilder zip;
        // The harmless entry comes first, so the call must fail as a whole even after a good
        // start.
        zip.Add("App.app/Contents/Info.plist", "ok").Add(c.entry, "owned");
        EXPECT_EQ(update::UnzipFileToPath(WriteZip(tmp, zip), dest), "") << c.what;
        // From dest, both relative entries resolve to evil directly under tmp.
        EXPECT_FALSE(fs::exists(tmp / "evil")) << c.what;
        EXPECT_FALSE(fs::exists(tmp.path() + "/../evil")) << c.what;
    }

    zumFile::MustWriteFile(tmp / "notzip.zip", "<html>not found</html>");
    EXPECT_EQ(update::UnzipFileToPath(tmp / "notzip.zip", dest), "");
    EXPECT_EQ(update::UnzipFileToPath(tmp / "missing.zip", dest), "");
    ZipBuilder zip;
    zip.Add("App.app/x", "y");
    EXPECT_EQ(update::UnzipFileToPath(WriteZip(tmp, zip), ""), "");
}

}  // namespace
