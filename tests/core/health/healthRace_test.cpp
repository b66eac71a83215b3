#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "health/health.h"
#include "healthFixture.h"
#include "nodeOps/nodeOps.h"

namespace {

using namespace std::chrono_literals;
using watchdogSim::Misbehaviour;
using watchdogSim::ReceivedRequest;

bool IsCheck(const ReceivedRequest& r) {
    return r.ApiName == "RefreshVpnServer";
}

// The user renames the node and resets its key while its check waits for the
// watchdog; the check's writes keep both.
TEST_F(HealthTest, RenameAndKeyResetDuringACheckAreKept) {
    std::string key;
    std::string newKey;
    auto& sim = AddSim([&](const ReceivedRequest& r) {
        if (!IsCheck(r)) return;
        EXPECT_EQ(nodeOps::RenameNode(key, "renamed"), "");
        rsp::KeyInfo reset = nodeOps::ResetVpnServerConnectKey(key, false);
        EXPECT_EQ(reset.Msg, "");
        newKey = reset.Nodekey;
    });
    key = sim.ServerKeyText();
    StoreNode(key, "before", /*active=*/false);

    rsp::RefereshInfo got = nodeOps::RefreshVpnServer_NotAllowInMainThread(key);
    EXPECT_TRUE(got.status);
    store::NodeModel after = Stored(key);
    EXPECT_EQ(after.NodeName, "renamed");
    EXPECT_NE(newKey, "");
    EXPECT_EQ(after.NodeKey, newKey);
    EXPECT_TRUE(after.Active);
    EXPECT_EQ(after.UpdateTime, got.updateTime);
}

// The same through a round: every node is renamed while its own check runs.
TEST_F(HealthTest, RoundKeepsTheNamesGivenWhileItRan) {
    constexpr int kNodes = 6;
    std::vector<std::string> keys(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        auto& sim = AddSim([&keys, i](const ReceivedRequest& r) {
            if (!IsCheck(r)) return;
            EXPECT_EQ(nodeOps::RenameNode(keys[i], "renamed-" + std::to_string(i)), "");
        });
        keys[i] = sim.ServerKeyText();
        StoreNode(keys[i], "before-" + std::to_string(i), /*active=*/false);
    }
    ASSERT_TRUE(health::StartRound());
    health::WaitRound();
    for (int i = 0; i < kNodes; ++i) {
        EXPECT_EQ(Stored(keys[i]).NodeName, "renamed-" + std::to_string(i));
        EXPECT_TRUE(Stored(keys[i]).Active);
    }
}

// Removed while its check runs, on either outcome: neither the record nor the
// health entry comes back.
TEST_F(HealthTest, NodeRemovedDuringItsCheckDoesNotComeBack) {
    for (Misbehaviour mode : {Misbehaviour::None, Misbehaviour::ErrorAnswer}) {
        std::string key;
        auto& sim = AddSim([&](const ReceivedRequest& r) {
            if (IsCheck(r)) nodeOps::DeleteNodeByKeyAndAutoSelect(key);
        });
        sim.SetMisbehaviour(mode);
        key = sim.ServerKeyText();
        StoreNode(key, "doomed");

        nodeOps::RefreshVpnServer_NotAllowInMainThread(key);
        EXPECT_NE(store::SdbGetNodeByKey(key).Err, "");
        EXPECT_EQ(store::SdbGetNodeHealthMap().count(key), 0u);
        EXPECT_EQ(OpenRaw()->Get("k1ServerRecord", key).Value, "");
    }
}

// The user switches the node to private while an older answer ("public") is
// on its way: the switch is newer and stays.
TEST_F(HealthTest, SwitchToPrivateDuringACheckIsNotUndoneByItsOlderAnswer) {
    std::promise<void> checkArrived;
    bool first = true;
    auto& sim = AddSim([&](const ReceivedRequest& r) {
        if (!IsCheck(r) || !std::exchange(first, false)) return;
        // This call's answer ("public") is already decided and slow; the rest
        // answer at once.
        sims.back()->SetMisbehaviour(Misbehaviour::None);
        checkArrived.set_value();
    });
    sim.SetPublic(true);
    sim.SetMisbehaviour(Misbehaviour::SlowAnswer);
    sim.SetAnswerDelay(kTestCallTimeout / 2);
    const std::string key = sim.ServerKeyText();
    StoreNode(key, "n", true, /*isPublic=*/true);

    auto check = std::async(std::launch::async,
                            [&] { return nodeOps::RefreshVpnServer_NotAllowInMainThread(key); });
    ASSERT_EQ(checkArrived.get_future().wait_for(5s), std::future_status::ready);
    rsp::KeyInfo switched = nodeOps::ChangePermission(key, false);
    ASSERT_EQ(switched.Msg, "");
    rsp::RefereshInfo got = check.get();

    EXPECT_TRUE(got.status);
    EXPECT_FALSE(got.Public);
    store::NodeModel after = Stored(key);
    EXPECT_FALSE(after.Public);
    EXPECT_EQ(after.NodeKey, switched.Nodekey);
    EXPECT_TRUE(after.Active);
    EXPECT_EQ(after.UpdateTime, got.updateTime);
    // A later check stores what the watchdog answers again.
    EXPECT_FALSE(nodeOps::RefreshVpnServer_NotAllowInMainThread(key).Public);
}

}  // namespace
