/*
 * Checks that the device identifier survives from one application run to the next, by starting the
 * child program anew for each run. A run gets a preferences folder and a keychain file inside the
 * fixture's temporary folder, so whatever a test deletes or damages between two runs is what the
 * second run finds. The child prints one line per thread, and a run passes with eight equal lines.
 * The tests then compare identifiers across runs and look into both stores directly.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "support/TempDir.h"
#include "zumFile/zumFile.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs the child program with its own preferences folder and keychain file and gives what it
// printed; the wait is bounded so a hung child fails the test instead of blocking it.
std::string RunChild(const std::string& configHome, const std::string& keychainFile) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view v(*e);
        // The parent's own values are left out, because a name that occurs twice in an environment
        // has no defined winner.
        if (!v.starts_with("XDG_CONFIG_HOME=") && !v.starts_with("HOME=")) env.emplace_back(v);
    }
    env.push_back("XDG_CONFIG_HOME=" + configHome);
    env.push_back("HOME=" + configHome + "/home");
    std::vector<char*> envp;
    // envp points into the strings of env, so env must not grow or change from here until the
    // spawn.
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return "pipe failed";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The pipe ends close on exec, but the copy made as standard output does not. The child so
    // holds the write end there alone, and the pipe ends when it exits.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::string program = DEVICE_ID_CHILD;
    char* argv[] = {program.data(), const_cast<char*>(keychainFile.c_str()), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return "spawn failed";
    }
    std::string out;
    char buf[4096];
    pollfd p{fds[0], POLLIN, 0};
    // The 60 seconds bound each wait for output, not the whole run. When the child has exited,
    // poll returns 1 and read returns 0, which ends the loop.
    while (::poll(&p, 1, 60000) == 1) {
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, size_t(n));
    }
    ::close(fds[0]);
    ::kill(pid, SIGKILL);  // no-op once it has exited; ends it if it hung
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The prefix makes RunOnce fail as well: even after eight equal lines the first one now
    // differs, which gives two distinct texts.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed: " + out;
    return out;
}

// The one identifier the child's threads all saw; fails the test when they disagreed.
std::string RunOnce(const std::string& configHome, const std::string& keychainFile) {
    std::istringstream lines(RunChild(configHome, keychainFile));
    std::set<std::string> ids;
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        ids.insert(line);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(ids.size(), 1u);
    return ids.empty() ? "" : *ids.begin();
}

class DeviceId : public ::testing::Test {
  protected:
    std::string Run() { return RunOnce(dir_.path(), Keychain()); }
    std::string Keychain() const { return dir_ / "keychain.txt"; }
    std::string Preferences() const { return dir_ / "VelmoraServer/preferences.json"; }
    // A missing file reads as empty, so the tests need no separate check for it.
    std::string KeychainText() const {
        return fs::exists(Keychain()) ? zumFile::MustReadFile(Keychain()) : "";
    }

    TempDir dir_;
};

}  // namespace

TEST_F(DeviceId, FreshSystemGetsAReadableIdInBothStores) {
    std::string id = Run();
    ASSERT_EQ(id.size(), 36u) << id;
    EXPECT_TRUE(id.starts_with("mac_"));
    // Behind the 4 characters of mac_ stand 32 from an alphabet without 0, 1, i, l and o.
    EXPECT_EQ(id.find_first_not_of("23456789abcdefghjkmnpqrstuvwxyz", 4), std::string::npos);
    // One line in the keychain, although eight threads asked at once.
    EXPECT_EQ(KeychainText(), "macKeychainDeviceIdKey\tmacKeychainDeviceIdKey\t" + id + "\n");
    EXPECT_TRUE(fs::exists(Preferences()));
    // The cache keeps it encrypted: the identifier never shows in clear.
    EXPECT_EQ(zumFile::MustReadFile(Preferences()).find(id), std::string::npos);
}

TEST_F(DeviceId, SameIdAfterARestart) {
    std::string id = Run();
    EXPECT_EQ(Run(), id);
}

TEST_F(DeviceId, LostCacheEntryComesBackFromTheKeychain) {
    std::string id = Run();
    fs::remove(Preferences());
    EXPECT_EQ(Run(), id);
    // The cache holds it again: it now survives the keychain's loss too.
    fs::remove(Keychain());
    EXPECT_EQ(Run(), id);
}

TEST_F(DeviceId, LostKeychainItemIsNotWrittenAgainWhileTheCacheHoldsTheId) {
    std::string id = Run();
    fs::remove(Keychain());
    EXPECT_EQ(Run(), id);
    EXPECT_EQ(KeychainText(), "");
}

TEST_F(DeviceId, DamagedCacheFallsBackToTheKeychain) {
    std::string id = Run();
    // Valid JSON, but the value cannot be decoded: base64 has neither a space nor an exclamation
    // mark.
    zumFile::MustWriteFile(Preferences(), "{\"zum_d4m65rugxg\": \"not base64!\"}");
    EXPECT_EQ(Run(), id);
}

TEST_F(DeviceId, LosingBothStoresMakesANewId) {
    std::string id = Run();
    fs::remove(Keychain());
    fs::remove(Preferences());
    std::string fresh = Run();
    EXPECT_EQ(fresh.size(), 36u);
    EXPECT_NE(fresh, id);
}
