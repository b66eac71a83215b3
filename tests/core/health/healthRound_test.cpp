/*
 * Runs health rounds over many nodes at once, each with its own watchdog simulator or an address
 * that gives no connection. StartRound returns while the checks are still running, so a test
 * either waits with WaitRound or cuts the round short with StopRound. It then compares the entries
 * of GetNodeHealthList and the stored records with what that ending should leave. Request counters
 * fed by the simulators show how far a round has got while it is running.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "health/health.h"
#include "healthFixture.h"
#include "nodeOps/nodeOps.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using watchdogSim::Misbehaviour;

// Waits (bounded) until done() holds.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = 10s) {
    // The bound is tested between calls of done(), so a condition that never holds ends in false
    // instead of hanging the test run.
    const auto end = Clock::now() + bound;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class HealthRoundTest : public HealthTest {
  protected:
    // A failed ASSERT leaves the test body early, perhaps with a round still running, so the round
    // is ended before the base fixture is torn down.
    void TearDown() override {
        health::StopRound();
        HealthTest::TearDown();
    }

    // A node whose simulator never answers; counts the requests it got.
    std::string AddSilentNode(const std::string& name, std::atomic<int>& requests) {
        auto& sim = AddSim([&requests](const watchdogSim::ReceivedRequest&) { ++requests; });
        sim.SetMisbehaviour(Misbehaviour::NoAnswer);
        StoreNode(sim.ServerKeyText(), name);
        return sim.ServerKeyText();
    }
};

TEST_F(HealthRoundTest, MisbehavingNodesMarkOnlyThemselvesAndTheRoundGoesOn) {
    loopback::FilteredPort filtered;
    struct Node {
        std::string name;
        Misbehaviour mode;
        std::optional<std::string> rawBody;
        bool reachable;
    };
    // The "garbage" node behaves normally but sends an undecodable body, so its failure comes from
    // the content of the answer and not from the connection.
    const std::vector<Node> nodes = {
        {"good-1", Misbehaviour::None, {}, true},
        {"silent", Misbehaviour::NoAnswer, {}, false},
        {"good-2", Misbehaviour::None, {}, true},
        {"error", Misbehaviour::ErrorAnswer, {}, false},
        {"garbage", Misbehaviour::None, "\x01garbage", false},
        {"closes-early", Misbehaviour::CutFrame, {}, false},
        {"other-key", Misbehaviour::WrongKey, {}, false},
        {"good-3", Misbehaviour::None, {}, true},
    };
    std::map<std::string, std::string> keyOf;
    for (const Node& n : nodes) {
        auto& sim = AddSim();
        sim.SetMisbehaviour(n.mode);
        sim.SetRawAnswerBody(n.rawBody);
        keyOf[n.name] = sim.ServerKeyText();
        // Each node is stored with the opposite of its expected outcome. "good-1" starts inactive
        // and must end active, "error" starts active and must end inactive, so a round that wrote
        // nothing would be noticed.
        StoreNode(keyOf[n.name], n.name, /*active=*/!n.reachable);
    }
    const std::string refusing =
        watchdogSim::ServerKeyText(loopback::RefusingIp(), sims[0]->PskString());
    const std::string silentDial = watchdogSim::ServerKeyText(filtered.Ip(), sims[0]->PskString());
    StoreNode(refusing, "refusing");
    StoreNode(silentDial, "silent-dial");

    ASSERT_TRUE(health::StartRound());
    health::WaitRound();
    EXPECT_FALSE(health::RoundRunning());

    std::map<std::string, health::NodeHealthEntry> byKey;
    for (auto& e : health::GetNodeHealthList())
        byKey[e.ManagerKey] = e;
    // Eight simulated nodes plus the two bare addresses give ten entries, one per key.
    ASSERT_EQ(byKey.size(), nodes.size() + 2);
    for (const Node& n : nodes) {
        SCOPED_TRACE(n.name);
        const health::NodeHealthEntry& e = byKey[keyOf[n.name]];
        EXPECT_TRUE(e.Checked);
        EXPECT_EQ(e.Health.Reachable, n.reachable);
        EXPECT_EQ(e.Health.Error.empty(), n.reachable) << e.Health.Error;
        // A silent node's record stays as it was (it was stored active).
        EXPECT_EQ(Stored(keyOf[n.name]).Active,
                  n.mode != Misbehaviour::NoAnswer ? n.reachable : true);
    }
    for (const std::string& key : {refusing, silentDial}) {
        EXPECT_TRUE(byKey[key].Checked);
        EXPECT_FALSE(byKey[key].Health.Reachable);
        EXPECT_NE(byKey[key].Health.Error, "");
    }
}

// Silent nodes wait side by side, but never more checks at once than the bound.
TEST_F(HealthRoundTest, AtMostTheBoundOfChecksWaitAtOnce) {
    // Eight nodes more than the bound, so some checks have to wait for a free place.
    constexpr size_t kSilent = health::kMaxChecksInFlight + 8;
    std::atomic<int> requests{0};
    for (size_t i = 0; i < kSilent; ++i)
        AddSilentNode("silent-" + std::to_string(i), requests);

    const auto start = Clock::now();
    ASSERT_TRUE(health::StartRound());
    ASSERT_TRUE(WaitUntil([&] { return requests >= int(health::kMaxChecksInFlight); }));
    // Until the first checks time out, no further one can have started.
    std::this_thread::sleep_for(kTestCallTimeout / 4);
    const int seen = requests;
    // The exact count holds only before the first timeout frees a place. On a slow machine that
    // moment may have passed, and then the comparison is skipped.
    if (Clock::now() - start < kTestCallTimeout) {
        EXPECT_EQ(seen, int(health::kMaxChecksInFlight));
    }
    health::WaitRound();
    // The checks that had to wait were run too, each sending one request.
    EXPECT_EQ(requests, int(kSilent));
    for (auto& e : health::GetNodeHealthList()) {
        EXPECT_TRUE(e.Checked);
        EXPECT_FALSE(e.Health.Reachable);
    }
}

TEST_F(HealthRoundTest, StopAbandonsTheRoundAtOnceAndStoresNothingMore) {
    std::atomic<int> requests{0};
    std::vector<std::string> keys;
    for (int i = 0; i < 4; ++i)
        keys.push_back(AddSilentNode("silent-" + std::to_string(i), requests));
    // This node hangs while connecting, not while waiting for an answer, so Stop has to break off
    // both kinds of wait. It never reaches a simulator, which is why the count below stops at 4
    // with five nodes stored.
    loopback::FilteredPort filtered;
    keys.push_back(watchdogSim::ServerKeyText(filtered.Ip(), sims[0]->PskString()));
    StoreNode(keys.back(), "silent-dial");

    ASSERT_TRUE(health::StartRound());
    ASSERT_TRUE(WaitUntil([&] { return requests == 4; }));
    const auto stopAt = Clock::now();
    health::StopRound();
    // The calls have only just begun to wait, so letting them run out would take nearly the whole
    // timeout, well over half.
    EXPECT_LT(Clock::now() - stopAt, kTestCallTimeout / 2) << "Stop waited for the calls";
    EXPECT_FALSE(health::RoundRunning());
    for (const std::string& key : keys) {
        // An abandoned check is no failed check: the record keeps its old time and stays active.
        EXPECT_EQ(Stored(key).UpdateTime, kOldTime);
        EXPECT_TRUE(Stored(key).Active);
    }
    EXPECT_TRUE(store::SdbGetNodeHealthMap().empty());

    // A stopped round leaves nothing behind: the next one starts.
    ASSERT_TRUE(health::StartRound());
    EXPECT_FALSE(health::StartRound()) << "two rounds at once";
    health::StopRound();
}

TEST_F(HealthRoundTest, RoundWithoutNodesEndsAtOnce) {
    ASSERT_TRUE(health::StartRound());
    // Checked without waiting first: with no nodes the round must be over when StartRound returns,
    // and WaitRound must then return as well.
    EXPECT_FALSE(health::RoundRunning());
    health::WaitRound();
}

}  // namespace
