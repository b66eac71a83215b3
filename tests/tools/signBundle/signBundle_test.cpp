/*
 * Drives the bundle signing tool as a child process and calls its archive function directly, then
 * checks the outcome with the file, zip and signature helpers. Every test works in its own
 * TempDir, where MakeBuildOutput lays down a small build tree. In the main path the tool creates a
 * key, signs that tree into a zip, and the unpacked folder must pass VerifyBundle against the
 * public key the tool printed. The other tests look at the Unix modes stored in the archive and at
 * inputs that have to be refused.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>

#include "bundleArchive.h"
#include "support/TempDir.h"
#include "zumBundleSign/zumBundleSign.h"
#include "zumFile/zumFile.h"
#include "zumZip/zumZip.h"

namespace {

namespace fs = std::filesystem;

// status is the tool's exit code, or -1 when it could not be started or did not exit normally; out
// holds standard output and standard error mixed.
struct ToolRun {
    int status;
    std::string out;
};

// Runs the tool with the arguments (no quotes inside them) and collects standard output.
ToolRun RunTool(const std::string& arguments) {
    // The shell splits arguments at spaces, so the paths passed in must not contain any. Error
    // text is merged into the output because tests search it for messages.
    const std::string command = std::string("'") + SIGN_BUNDLE_TOOL + "' " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {-1, ""};
    std::string out;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    // pclose returns a wait status, not the exit code, so it has to be unpacked before it can be
    // compared with 1 or 2.
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

void MakeBuildOutput(const std::string& dir) {
    zumFile::MustWriteFileWithMkdir(dir + "/bin/velmora-node-manager", "#!/bin/sh\necho hi\n");
    zumFile::MustWriteFileWithMkdir(dir + "/lib/libvelmora_core.so", std::string(5000, 'c'));
}

TEST(SignBundle, ToolMakesAnArchiveThatTheApplicationAccepts) {
    TempDir dir;
    const std::string key = dir / "publisher.pem";
    const ToolRun made = RunTool("--new-key " + key);
    ASSERT_EQ(made.status, 0) << made.out;
    struct stat st {};
    ASSERT_EQ(::stat(key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The tool prints the public key as its first output line.
    const std::string publicKey = made.out.substr(0, made.out.find('\n'));
    EXPECT_EQ(zumBundleSign::MustPublicKeyHexOfPrivateKey(zumFile::MustReadFile(key)), publicKey);
    EXPECT_EQ(RunTool("--public-key " + key).out, publicKey + "\n");
    // An existing key is never overwritten.
    EXPECT_EQ(RunTool("--new-key " + key).status, 1);
    // The exit code alone would not show that the file survived, so the public key is derived from
    // it again.
    EXPECT_EQ(zumBundleSign::MustPublicKeyHexOfPrivateKey(zumFile::MustReadFile(key)), publicKey);

    MakeBuildOutput(dir / "staging");
    const ToolRun signedRun =
        RunTool("--key " + key + " " + (dir / "staging") + " " + (dir / "u.zip"));
    ASSERT_EQ(signedRun.status, 0) << signedRun.out;

    // Unpacked the way the application unpacks it, the bundle passes the application's check.
    const std::string top =
        zumZip::MustZipUnarchiveToDir(zumFile::MustReadFile(dir / "u.zip"), dir / "unpacked");
    EXPECT_EQ(top, dir / "unpacked/Velmora Node Manager.app");
    // nullopt means the check found no error.
    EXPECT_EQ(zumBundleSign::VerifyBundle(top, publicKey), std::nullopt);
    EXPECT_EQ(zumFile::MustReadFile(top + "/bin/velmora-node-manager"), "#!/bin/sh\necho hi\n");
}

TEST(SignBundle, ArchiveHoldsTheBundleFolderWithModes) {
    TempDir dir;
    MakeBuildOutput(dir / "b");
    ::chmod((dir / "b/bin/velmora-node-manager").c_str(), 0755);
    ::chmod((dir / "b/lib/libvelmora_core.so").c_str(), 0644);
    signBundle::MustZipBundle(dir / "b", signBundle::kBundleName, dir / "a.zip");

    const auto files = zumZip::MustZipUnarchiveToFileList(zumFile::MustReadFile(dir / "a.zip"));
    // Folder entries are not in this list, although the archive has them, as the check of bin/
    // below shows.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(files.contains("Velmora Node Manager.app/bin/velmora-node-manager"));
    EXPECT_TRUE(files.contains("Velmora Node Manager.app/lib/libvelmora_core.so"));

    // The permission bits travel with the entries (the program stays executable).
    int error = 0;
    zip_t* archive = zip_open((dir / "a.zip").c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    // Gives 0 for an absent entry or one without Unix attributes, which equals none of the modes
    // expected below.
    auto modeOf = [&](const char* name) {
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        const zip_int64_t index = zip_name_locate(archive, name, 0);
        if (index < 0 ||
            zip_file_get_external_attributes(archive, zip_uint64_t(index), 0, &system,
                                             &attributes) != 0 ||
            system != ZIP_OPSYS_UNIX)
            return 0u;
        // The Unix mode sits in the upper 16 bits: 0x81ED0000 gives 0x81ED, a regular file with
        // mode 0755.
        return unsigned(attributes >> 16);
    };
    EXPECT_EQ(modeOf("Velmora Node Manager.app/bin/velmora-node-manager"), S_IFREG | 0755u);
    EXPECT_EQ(modeOf("Velmora Node Manager.app/lib/libvelmora_core.so"), S_IFREG | 0644u);
    // The test sets no permissions on the folder, so only the type bits are compared.
    EXPECT_EQ(modeOf("Velmora Node Manager.app/bin/") & S_IFMT, unsigned(S_IFDIR));
    zip_discard(archive);
}

TEST(SignBundle, LinksAndMissingFoldersAreRefused) {
    TempDir dir;
    MakeBuildOutput(dir / "b");
    fs::create_symlink("/etc/passwd", dir / "b/lib/passwd");
    EXPECT_THROW(signBundle::MustZipBundle(dir / "b", signBundle::kBundleName, dir / "a.zip"),
                 zumErr::Error);
    EXPECT_THROW(signBundle::MustZipBundle(dir / "none", signBundle::kBundleName, dir / "a.zip"),
                 zumErr::Error);

    const std::string key = dir / "k.pem";
    ASSERT_EQ(RunTool("--new-key " + key).status, 0);
    const ToolRun run = RunTool("--key " + key + " " + (dir / "b") + " " + (dir / "c.zip"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("not a regular file: lib/passwd"), std::string::npos) << run.out;
    // A refused bundle must not leave an archive behind.
    EXPECT_FALSE(fs::exists(dir / "c.zip"));
    // A wrong command line gives 2, unlike the 1 of a run that failed.
    EXPECT_EQ(RunTool("--key").status, 2);
}

}  // namespace
