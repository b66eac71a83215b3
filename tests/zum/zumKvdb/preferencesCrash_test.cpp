// A process writing the preferences file (through the encrypted cache store,
// as the device identifier is kept) is killed at random moments, many times
// over. After each kill the file must read whole and hold every value whose
// Set returned success; the value in flight may be either old or new.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>

#include "support/KillAtRandom.h"
#include "support/TempDir.h"
#include "zumKvdb/iosCacheStorager.h"
#include "zumKvdb/preferencesFile.h"
#include "zumKvdb/zumKvdb.h"

namespace {

constexpr int kRounds = 60;
constexpr int kKeys = 6;

std::string Key(int index) {
    return "key" + std::to_string(index);
}

// "set <index> <generation>" for each value written.
void SetUntilKilled(StepReport& report, unsigned seed, long firstGeneration) {
    std::mt19937 random(seed);
    for (long generation = firstGeneration;; ++generation) {
        const int index = int(random() % kKeys);
        report.Begin("set " + std::to_string(index) + " " + std::to_string(generation));
        if (zumKvdb::Set(Key(index), "value " + std::to_string(generation))) std::_Exit(5);
        report.Ack();
    }
}

using Values = std::map<int, std::string>;

void Apply(Values& values, const std::string& step) {
    std::istringstream in(step);
    std::string op;
    int index = 0;
    long generation = 0;
    in >> op >> index >> generation;
    values[index] = "value " + std::to_string(generation);
}

// Temporary files that killed writers left beside the preferences.
std::vector<std::string> Leftovers(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("preferences.json.tmp-"))
            found.push_back(entry.path());
    }
    return found;
}

TEST(PreferencesCrash, EveryAcknowledgedValueSurvivesAKillAndTheFileStaysWhole) {
    TempDir home;
    ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    const std::string path = zumKvdb::DefaultPreferencesPath();
    const unsigned seed = std::random_device{}();
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);
    Values expected;
    int acknowledged = 0, inFlightDone = 0;
    for (int round = 0; round < kRounds; ++round) {
        const unsigned writerSeed = random();
        const auto killAfter = std::chrono::microseconds(random() % 150000);
        KilledWriter run = RunAndKill(
            [&](StepReport& report) { SetUntilKilled(report, writerSeed, round * 1000000L); },
            killAfter);
        ASSERT_TRUE(run.killed) << "round " << round << ": the writer ended by itself";
        for (const std::string& step : run.acked)
            Apply(expected, step);
        acknowledged += int(run.acked.size());

        zumKvdb::detail::TextMap raw;
        ASSERT_FALSE(zumKvdb::detail::ReadPreferencesFile(path, raw))
            << "round " << round << ", seed " << seed << ": the file does not read whole";
        // A fresh load, as the next start of the application makes it.
        auto store = zumKvdb::NewDefaultStorage();
        Values stored;
        for (int i = 0; i < kKeys; ++i) {
            std::string value;
            ASSERT_FALSE(store->Get(Key(i), value));
            if (!value.empty()) stored[i] = value;
        }
        if (stored == expected) continue;
        ASSERT_TRUE(run.inFlight) << "round " << round << ": an acknowledged value was lost";
        Values withInFlight = expected;
        Apply(withInFlight, *run.inFlight);
        ASSERT_EQ(stored, withInFlight) << "round " << round << ", seed " << seed;
        expected = withInFlight;
        ++inFlightDone;
    }
    // What the killed writers left goes with a later write, once it is old
    // enough not to be another process's write under way.
    const std::string folder = std::filesystem::path(path).parent_path();
    const std::vector<std::string> left = Leftovers(folder);
    for (const std::string& file : left) {
        std::filesystem::last_write_time(
            file, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2));
    }
    ASSERT_FALSE(zumKvdb::Set("after", "the rounds"));
    EXPECT_EQ(Leftovers(folder), std::vector<std::string>{});
    std::printf(
        "[ crash    ] %d kills, %d acknowledged values, 0 lost, %d in-flight values "
        "found written, %zu temporary files left by the kills and removed\n",
        kRounds, acknowledged, inFlightDone, left.size());
}

}  // namespace
