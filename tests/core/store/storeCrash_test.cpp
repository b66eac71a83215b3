// A process writing the node store is killed at random moments, many times
// over, on the same database file. After each kill every write the store
// acknowledged must still be there, the write in flight done whole or not at
// all, and the file must pass the engine's integrity check.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <sstream>

#include "store/store.h"
#include "storeFixture.h"
#include "support/KillAtRandom.h"
#include "zumSqlite3/sqlite3/binding.h"

namespace {

constexpr int kRounds = 60;
constexpr int kKeys = 12;
constexpr std::string_view kCounterSetting = "CrashTestCounter";

std::string ServerKey(int index) {
    return "vmnm://?ip=10.0.0." + std::to_string(index) + "&k=psk-" + std::to_string(index);
}

store::NodeModel Record(int index, long generation) {
    store::NodeModel node;
    node.ManagerKey = ServerKey(index);
    node.NodeKey = "key-" + std::to_string(generation);
    node.NodeName = "node " + std::to_string(index) + " gen " + std::to_string(generation);
    node.NodeIp = "10.0.0." + std::to_string(index);
    node.Public = generation % 2 == 0;
    node.UpdateTime = "2020-03-14 18:05 (UTC+08:00)";
    node.CreateTime = node.UpdateTime;
    return node;
}

// What the child writes: "set <index> <generation>", "delete <index>" or
// "setting <generation>", each one statement of the store.
void WriteUntilKilled(StepReport& report, unsigned seed, long firstGeneration) {
    store::InitServerDb();
    std::mt19937 random(seed);
    for (long generation = firstGeneration;; ++generation) {
        const int index = int(random() % kKeys);
        switch (random() % 5) {
            case 0:
                report.Begin("delete " + std::to_string(index));
                store::SdbDeleteNode(ServerKey(index));  // a failure ends the process
                break;
            case 1:
                report.Begin("setting " + std::to_string(generation));
                store::ServerSetUserDefault(kCounterSetting, std::to_string(generation));
                break;
            default:
                report.Begin("set " + std::to_string(index) + " " + std::to_string(generation));
                if (!store::SdbSetServer(Record(index, generation)).empty()) std::_Exit(5);
        }
        report.Ack();
    }
}

// The store as the acknowledged writes left it: the generation of each
// stored node and of the setting.
struct Expected {
    std::map<int, long> nodes;
    std::optional<long> setting;

    bool operator==(const Expected&) const = default;

    void Apply(const std::string& step) {
        std::istringstream in(step);
        std::string op;
        in >> op;
        if (op == "setting") {
            long generation = 0;
            in >> generation;
            setting = generation;
            return;
        }
        int index = 0;
        in >> index;
        if (op == "delete") {
            nodes.erase(index);
            return;
        }
        long generation = 0;
        in >> generation;
        nodes[index] = generation;
    }
};

class StoreCrash : public StoreTest {
  protected:
    std::string IntegrityCheck() {
        auto opened = zumSqlite3::sqlite3::NewDb(false, dbPath, 0);
        if (!opened.Err.empty()) return opened.Err;
        std::string answer;
        zumSqlite3::sqlite3::QueryReq req;
        req.Query = "PRAGMA integrity_check";
        req.RespDataCb = [&](std::vector<std::string>& row) { answer += row.at(0); };
        std::string err = zumSqlite3::sqlite3::Query(*opened.Connection, req);
        zumSqlite3::sqlite3::Close(*opened.Connection);
        return err.empty() ? answer : err;
    }

    // What the store holds now, read through its own functions.
    Expected Stored() {
        Expected stored;
        for (const store::NodeModel& node : store::SdbGetNodeList()) {
            const int index = std::stoi(node.NodeIp.substr(node.NodeIp.rfind('.') + 1));
            const long generation = std::stol(node.NodeKey.substr(4));
            EXPECT_EQ(node, Record(index, generation)) << "a record that was never written whole";
            stored.nodes[index] = generation;
        }
        const std::string setting = store::ServerReadUserDefault(kCounterSetting).Value;
        if (!setting.empty()) stored.setting = std::stol(setting);
        // The parent lets go of the database before the next child opens it.
        store::ResetServerDbForTest();
        return stored;
    }
};

TEST_F(StoreCrash, EveryAcknowledgedWriteSurvivesAKillAndTheFileStaysWhole) {
    const unsigned seed = std::random_device{}();
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);
    Expected expected;
    int acknowledged = 0, kills = 0, inFlightDone = 0;
    // A kill in the first microseconds may come before the writer created the
    // file; the check is about a file that exists, so the parent makes it.
    store::InitServerDb();
    store::ResetServerDbForTest();
    for (int round = 0; round < kRounds; ++round) {
        const unsigned writerSeed = random();
        const auto killAfter = std::chrono::microseconds(random() % 100000);
        KilledWriter run = RunAndKill(
            [&](StepReport& report) { WriteUntilKilled(report, writerSeed, round * 1000000L); },
            killAfter);
        ASSERT_TRUE(run.killed) << "round " << round << ": the writer ended by itself";
        ++kills;
        for (const std::string& step : run.acked)
            expected.Apply(step);
        acknowledged += int(run.acked.size());

        ASSERT_EQ(IntegrityCheck(), "ok") << "round " << round << ", seed " << seed;
        const Expected stored = Stored();
        if (stored == expected) continue;
        // Only the write in flight may differ, and then it was done whole.
        ASSERT_TRUE(run.inFlight) << "round " << round << ": an acknowledged write was lost";
        Expected withInFlight = expected;
        withInFlight.Apply(*run.inFlight);
        ASSERT_TRUE(stored == withInFlight)
            << "round " << round << ", seed " << seed << ": lost or torn around " << *run.inFlight;
        expected = withInFlight;
        ++inFlightDone;
    }
    std::printf(
        "[ crash    ] %d kills, %d acknowledged writes, 0 lost, %d in-flight writes "
        "found done\n",
        kills, acknowledged, inFlightDone);
}

}  // namespace
