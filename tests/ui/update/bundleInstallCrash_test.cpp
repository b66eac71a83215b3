// An installer replacing the application bundle is killed at random moments,
// many times over, alternating between two versions. After each kill the
// installed place must hold one version whole: the one last acknowledged, or
// the one whose install was under way; never a mix, never nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>

#include "support/KillAtRandom.h"
#include "support/TempDir.h"
#include "update/bundleInstall.h"
#include "zumFile/zumFile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 50;

// Relative path to content and mode: a bundle as the test compares it.
using Tree = std::map<std::string, std::pair<std::string, unsigned>>;

// Version v of a small bundle: folders several levels deep, one larger file
// and executables, every byte of it saying which version it belongs to.
Tree Version(char v) {
    Tree tree;
    const std::string tag(1, v);
    tree["Contents/MacOS/Velmora Node Manager"] = {"binary " + tag, 0755};
    tree["Contents/Info.plist"] = {"version " + tag, 0644};
    tree["Contents/Resources/big.bin"] = {std::string(384 * 1024, v), 0644};
    for (int i = 0; i < 24; ++i) {
        tree["Contents/Resources/r" + std::to_string(i % 4) + "/f" + std::to_string(i)] = {
            tag + std::to_string(i), i % 3 ? 0644u : 0755u};
    }
    return tree;
}

void MustWriteTree(const std::string& root, const Tree& tree) {
    for (const auto& [relative, file] : tree) {
        zumFile::MustWriteFileWithMkdir(root + "/" + relative, file.first);
        fs::permissions(root + "/" + relative, fs::perms(file.second));
    }
}

// nullopt when root is missing or holds something that is not a plain tree.
std::optional<Tree> ReadTree(const std::string& root) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return std::nullopt;
    Tree tree;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0) return std::nullopt;
        if (S_ISDIR(st.st_mode)) continue;
        if (!S_ISREG(st.st_mode)) return std::nullopt;
        tree[it->path().lexically_relative(root).string()] = {
            zumFile::MustReadFile(it->path().string()), unsigned(st.st_mode & 07777)};
    }
    if (ec) return std::nullopt;
    return tree;
}

std::vector<std::string> OthersIn(const std::string& dir, const std::string& except) {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename() != except) others.push_back(entry.path().filename());
    return others;
}

TEST(BundleInstallCrash, AKilledInstallLeavesTheOldVersionOrTheNewOneWhole) {
    TempDir dir;
    const std::string target = dir / "Applications/Velmora Node Manager.app";
    const std::map<char, std::string> sources = {{'A', dir / "A/Velmora Node Manager.app"},
                                                 {'B', dir / "B/Velmora Node Manager.app"}};
    const std::map<char, Tree> versions = {{'A', Version('A')}, {'B', Version('B')}};
    for (const auto& [v, source] : sources)
        MustWriteTree(source, versions.at(v));
    ASSERT_FALSE(bundleInstall::InstallBundleAtomically(sources.at('A'), target));

    const unsigned seed = std::random_device{}();
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);
    char installed = 'A';
    int acknowledged = 0, inFlightDone = 0;
    for (int round = 0; round < kRounds; ++round) {
        const char first = installed == 'A' ? 'B' : 'A';
        auto installUntilKilled = [&](StepReport& report) {
            for (char v = first;; v = v == 'A' ? 'B' : 'A') {
                report.Begin(std::string(1, v));
                if (bundleInstall::InstallBundleAtomically(sources.at(v), target)) std::_Exit(5);
                report.Ack();
            }
        };
        KilledWriter run =
            RunAndKill(installUntilKilled, std::chrono::microseconds(random() % 250000));
        ASSERT_TRUE(run.killed) << "round " << round << ": the installer ended by itself";
        if (!run.acked.empty()) installed = run.acked.back()[0];
        acknowledged += int(run.acked.size());

        const std::optional<Tree> found = ReadTree(target);
        ASSERT_TRUE(found) << "round " << round << ", seed " << seed
                           << ": nothing installed; the folder holds "
                           << ::testing::PrintToString(OthersIn(dir / "Applications", ""));
        if (*found == versions.at(installed)) continue;
        ASSERT_TRUE(run.inFlight) << "round " << round << ": the acknowledged version is gone";
        const char underWay = (*run.inFlight)[0];
        ASSERT_EQ(*found, versions.at(underWay))
            << "round " << round << ", seed " << seed << ": neither version whole";
        installed = underWay;
        ++inFlightDone;
    }
    // Whatever killed installs left beside the bundle goes with the next install.
    ASSERT_FALSE(bundleInstall::InstallBundleAtomically(sources.at('A'), target));
    EXPECT_EQ(ReadTree(target), versions.at('A'));
    EXPECT_EQ(OthersIn(dir / "Applications", "Velmora Node Manager.app"),
              std::vector<std::string>{});
    std::printf(
        "[ crash    ] %d kills, %d acknowledged installs, 0 lost, %d in-flight installs "
        "found done\n",
        kRounds, acknowledged, inFlightDone);
}

}  // namespace
