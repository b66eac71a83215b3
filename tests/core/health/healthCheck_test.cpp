/*
 * Runs real checks against simulated watchdogs and compares three things: the answer the refresh
 * returns, the node's record and its health entry in the store. A node is stored first, then
 * refreshed, then read back, so the tests see what was saved and not only what was returned. The
 * health list is checked against the node list, and the check interval against the text kept in
 * the user defaults.
 */
#include <gtest/gtest.h>

#include "health/health.h"
#include "healthFixture.h"
#include "nodeOps/nodeOps.h"

namespace {

using store::NodeHealth;
using watchdogSim::Misbehaviour;

// Reads the map from the store on each call. No value means the node has no health entry, which
// differs from an entry that says unreachable.
std::optional<NodeHealth> HealthOf(const std::string& serverKey) {
    auto stored = store::SdbGetNodeHealthMap();
    auto found = stored.find(serverKey);
    if (found == stored.end()) return std::nullopt;
    return found->second;
}

// Every outcome of a check is kept as the node's health, while the record
// changes exactly as the refresh changes it: a network failure leaves it.
TEST_F(HealthTest, EachOutcomeOfACheckIsKeptAsTheNodesHealth) {
    auto& sim = AddSim();
    sim.SetErrorText("node is busy");
    loopback::FilteredPort filtered;
    const std::string refusing =
        watchdogSim::ServerKeyText(loopback::RefusingIp(), sim.PskString());
    const std::string silentDial = watchdogSim::ServerKeyText(filtered.Ip(), sim.PskString());
    struct Case {
        const char* what;
        std::string key;
        Misbehaviour mode;
        std::optional<std::string> rawBody;
        bool reachable;
        bool recordTouched;  // the refresh stored a definite outcome
        std::string errorPart;
    };
    // Only the two cases that end in "i/o timeout" leave the record alone. A refused connection
    // counts as a definite outcome and makes the node inactive.
    const Case cases[] = {
        {"answers", sim.ServerKeyText(), Misbehaviour::None, {}, true, true, ""},
        {"error answer",
         sim.ServerKeyText(),
         Misbehaviour::ErrorAnswer,
         {},
         false,
         true,
         "node is busy"},
        {"answer under another key",
         sim.ServerKeyText(),
         Misbehaviour::WrongKey,
         {},
         false,
         true,
         "decrypt"},
        {"garbage body", sim.ServerKeyText(), Misbehaviour::None, "[]", false, true,
         "need a { or null but get [[] 91"},
        {"bad status",
         sim.ServerKeyText(),
         Misbehaviour::BadStatus,
         {},
         false,
         true,
         "protocol error 1 7"},
        {"closes early", sim.ServerKeyText(), Misbehaviour::CutFrame, {}, false, true, "read"},
        {"length 0",
         sim.ServerKeyText(),
         Misbehaviour::ZeroLength,
         {},
         false,
         true,
         "len(outByte)==0"},
        {"never answers",
         sim.ServerKeyText(),
         Misbehaviour::NoAnswer,
         {},
         false,
         false,
         "i/o timeout"},
        {"refused", refusing, Misbehaviour::None, {}, false, true, "connection refused"},
        {"silent dial", silentDial, Misbehaviour::None, {}, false, false, "i/o timeout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Eight of the ten cases share the simulator's key, so the record left by the case before
        // is replaced.
        store::SdbDeleteNode(c.key);
        // Active starts as the opposite of the expected outcome, so a record that should change
        // has to flip. For "never answers" it starts true and must still be true afterwards.
        store::NodeModel before = StoreNode(c.key, "n", /*active=*/!c.reachable);
        // Both settings are written for every case, because the simulator is shared: without this
        // the "[]" body would still be set for "bad status".
        sim.SetMisbehaviour(c.mode);
        sim.SetRawAnswerBody(c.rawBody);
        rsp::RefereshInfo got = nodeOps::RefreshVpnServer_NotAllowInMainThread(c.key);

        std::optional<NodeHealth> health = HealthOf(c.key);
        ASSERT_TRUE(health.has_value());
        EXPECT_EQ(health->Reachable, c.reachable);
        EXPECT_EQ(health->CheckedAt, got.updateTime);
        EXPECT_EQ(health->Error, got.Msg);
        // Searching for an empty text succeeds in any string, so the case without an error is
        // compared exactly.
        if (c.errorPart.empty()) {
            EXPECT_EQ(health->Error, "");
        } else {
            EXPECT_NE(health->Error.find(c.errorPart), std::string::npos) << health->Error;
        }
        store::NodeModel after = Stored(c.key);
        EXPECT_EQ(after.Active, c.recordTouched ? c.reachable : before.Active);
        EXPECT_EQ(after.UpdateTime, c.recordTouched ? got.updateTime : kOldTime);
    }
}

TEST_F(HealthTest, HealthListHasEveryStoredNodeInStoreOrder) {
    auto& sim = AddSim();
    const std::string checked = sim.ServerKeyText();
    const std::string unchecked = "vmnm://?ip=10.9.9.9&k=psk";
    StoreNode(checked, "checked");
    StoreNode(unchecked, "unchecked");
    nodeOps::RefreshVpnServer_NotAllowInMainThread(checked);

    std::vector<health::NodeHealthEntry> list = health::GetNodeHealthList();
    std::vector<store::NodeModel> nodes = nodeOps::GetNodeList();
    ASSERT_EQ(list.size(), nodes.size());
    // Compared index by index, so the order counts as well as the contents. The node that was not
    // refreshed must still be listed, as unchecked, not reachable and without a time.
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].ManagerKey, nodes[i].ManagerKey);
        const bool isChecked = list[i].ManagerKey == checked;
        EXPECT_EQ(list[i].Checked, isChecked);
        EXPECT_EQ(list[i].Health.Reachable, isChecked);
        EXPECT_EQ(list[i].Health.CheckedAt.empty(), !isChecked);
    }
}

TEST_F(HealthTest, CheckIntervalIsTenMinutesUntilSetAndZeroSwitchesItOff) {
    EXPECT_EQ(health::GetHealthCheckMinutes(), 10);
    EXPECT_EQ(health::SetHealthCheckMinutes(0), "");
    EXPECT_EQ(health::GetHealthCheckMinutes(), 0);
    // Off is stored as the text "0", which keeps it apart from a value that was never set and
    // reads as 10.
    EXPECT_EQ(store::ServerGetUserDefault("UserHealthCheckMinutes").Value, "0");
    EXPECT_EQ(health::SetHealthCheckMinutes(25), "");
    EXPECT_EQ(health::GetHealthCheckMinutes(), 25);
    // A refused value gives a message and leaves the earlier 25 in place.
    EXPECT_NE(health::SetHealthCheckMinutes(-1), "");
    EXPECT_EQ(health::GetHealthCheckMinutes(), 25);
    // Written straight to the store, past the setter's own check. Unusable text reads as the
    // default 10; "7x" and " 3" are there because a lenient number parser would accept them as 7
    // and 3.
    for (const char* junk : {"abc", "-5", "7x", " 3"}) {
        ASSERT_EQ(store::ServerSetUserDefault("UserHealthCheckMinutes", junk), "");
        EXPECT_EQ(health::GetHealthCheckMinutes(), 10) << junk;
    }
}

}  // namespace
