/*
 * Tests the operations that ask a node's watchdog to do something: refresh, switch between public
 * and private, reset the connection key, uninstall. A typical test stores the simulator's node,
 * sets how the simulator behaves, runs the operation and compares the whole stored record with the
 * earlier copy, changed just in the expected fields, so an unwanted write shows up as well.
 * Failures fall into two groups: an answered or definite failure leaves networkError false, while
 * a timeout sets it and leaves the record alone.
 */
#include <gtest/gtest.h>

#include "nodeOps/nodeOps.h"
#include "nodeOpsFixture.h"

namespace {

using store::NodeModel;
using watchdogSim::Misbehaviour;

// Lies in the past, so a time written while the test runs cannot be equal to it.
constexpr const char* kOldTime = "2020-03-14 18:05 (UTC+08:00)";

// Adds a ready-made record of the simulator's node, with the same connection key that the base
// fixture gives the simulator.
class NodeServerOpsTest : public NodeOpsTest {
  protected:
    // The simulator's node as stored after an earlier refresh.
    NodeModel StoreSimNode(bool isPublic, bool active = true) {
        NodeModel n;
        n.ManagerKey = serverKey;
        n.NodeKey = "key-1";
        n.NodeName = "Mine";
        n.NodeIp = ip;
        n.Public = isPublic;
        n.Active = active;
        n.UpdateTime = kOldTime;
        n.CreateTime = kOldTime;
        n.IsSelected = true;
        // Storing again under the same key replaces the record, so loops call this to start each
        // pass afresh. The returned copy is the baseline for the comparison afterwards.
        Store(n);
        return n;
    }
};

// ---- refresh

TEST_F(NodeServerOpsTest, RefreshAnsweredStoresActivePublicAndTime) {
    for (bool answeredPublic : {true, false}) {
        // The record starts inactive and with the opposite public flag. In the first pass it says
        // private while the simulator answers public, so both fields must really be rewritten.
        NodeModel before = StoreSimNode(!answeredPublic, false);
        sim.SetPublic(answeredPublic);
        rsp::RefereshInfo got = nodeOps::RefreshVpnServer_NotAllowInMainThread(serverKey);
        EXPECT_TRUE(got.success);
        EXPECT_TRUE(got.status);
        EXPECT_FALSE(got.networkError);
        EXPECT_EQ(got.Public, answeredPublic);
        EXPECT_EQ(got.Msg, "");
        EXPECT_NE(got.updateTime, kOldTime);

        NodeModel want = before;
        want.Active = true;
        want.Public = answeredPublic;
        // The test cannot predict the clock, so the time in the result serves as the expected one;
        // stored record and result must agree.
        want.UpdateTime = got.updateTime;
        EXPECT_EQ(Stored(serverKey), want);
    }
    auto requests = sim.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().ApiName, "RefreshVpnServer");
    EXPECT_EQ(requests.back().Body, "{}");
}

// Failures that are not the network's: the node is marked inactive at this
// time, and the result has a definite outcome.
TEST_F(NodeServerOpsTest, RefreshFailingForANonNetworkReasonMarksTheNodeInactive) {
    const std::string refusing =
        watchdogSim::ServerKeyText(loopback::RefusingIp(), sim.PskString());
    // A host name stands where the other keys have an IP address, and the key is rejected as
    // malformed.
    const std::string hostName = "vmnm://?ip=node.example&k=" + sim.PskString();
    struct Case {
        const char* what;
        Misbehaviour mode;
        std::string key;
        std::string msgPart;
    };
    const Case cases[] = {
        {"error answer", Misbehaviour::ErrorAnswer, serverKey, "node is busy"},
        {"undecryptable answer", Misbehaviour::WrongKey, serverKey, ""},
        {"refused connection", Misbehaviour::None, refusing, ""},
        {"malformed server key", Misbehaviour::None, hostName, "96vg3s9vge"},
    };
    sim.SetErrorText("node is busy");
    for (const Case& c : cases) {
        NodeModel before = StoreSimNode(true);
        // The same record is stored again under the row's own key, so rows that do not use the
        // simulator's address also have a record to mark.
        before.ManagerKey = c.key;
        Store(before);
        sim.SetMisbehaviour(c.mode);
        rsp::RefereshInfo got = nodeOps::RefreshVpnServer_NotAllowInMainThread(c.key);
        // Here success means that the check reached a definite outcome, not that the node is well;
        // status tells that.
        EXPECT_TRUE(got.success) << c.what;
        EXPECT_FALSE(got.status) << c.what;
        EXPECT_FALSE(got.networkError) << c.what;
        EXPECT_FALSE(got.Public) << c.what;
        EXPECT_NE(got.Msg, "") << c.what;
        EXPECT_NE(got.Msg.find(c.msgPart), std::string::npos) << c.what << ": " << got.Msg;

        NodeModel want = before;
        // Public is left alone on purpose: the result reports false, but the record keeps its
        // true, because a failed refresh learns nothing about that flag.
        want.Active = false;
        want.UpdateTime = got.updateTime;
        EXPECT_EQ(Stored(c.key), want) << c.what;
        EXPECT_NE(got.updateTime, kOldTime) << c.what;
    }
}

TEST_F(NodeServerOpsTest, RefreshThatTimesOutChangesNothingStored) {
    NodeModel before = StoreSimNode(true);
    sim.SetMisbehaviour(Misbehaviour::NoAnswer);
    rsp::RefereshInfo got = nodeOps::RefreshVpnServer_NotAllowInMainThread(serverKey);
    // After a timeout it is unknown whether the node or the local network is at fault, so there is
    // no definite outcome and the node is not marked inactive.
    EXPECT_FALSE(got.success);
    EXPECT_TRUE(got.networkError);
    EXPECT_FALSE(got.status);
    EXPECT_FALSE(got.Public);
    EXPECT_NE(got.Msg.find("i/o timeout"), std::string::npos) << got.Msg;
    EXPECT_EQ(Stored(serverKey), before);
}

TEST_F(NodeServerOpsTest, RefreshOfANodeRemovedMeanwhileStoresNothing) {
    // No record is stored in this test. The first call takes the path of a good answer and the
    // second that of an error; neither may create a record when writing its outcome.
    EXPECT_TRUE(nodeOps::RefreshVpnServer_NotAllowInMainThread(serverKey).success);
    sim.SetMisbehaviour(Misbehaviour::ErrorAnswer);
    EXPECT_TRUE(nodeOps::RefreshVpnServer_NotAllowInMainThread(serverKey).success);
    EXPECT_FALSE(IsStored(serverKey));
}

// ---- public / private

TEST_F(NodeServerOpsTest, GoingPrivateStoresTheNewKeyTheWatchdogAnswered) {
    NodeModel before = StoreSimNode(true);
    sim.SetPublic(true);
    rsp::KeyInfo got = nodeOps::ChangePermission(serverKey, false);
    EXPECT_EQ(got.Msg, "");
    EXPECT_FALSE(got.networkError);
    EXPECT_EQ(got.Nodekey, sim.ConnectKey());
    // Matching the simulator's present key is not enough, as an unchanged key would match too;
    // this shows that a new one was made.
    EXPECT_NE(got.Nodekey, "key-1");
    EXPECT_EQ(sim.Requests().back().ApiName, "SetVpnServerPrivate");

    NodeModel want = before;
    want.NodeKey = got.Nodekey;
    want.Public = false;
    EXPECT_EQ(Stored(serverKey), want);
}

TEST_F(NodeServerOpsTest, GoingPublicKeepsTheStoredKey) {
    NodeModel before = StoreSimNode(false);
    rsp::KeyInfo got = nodeOps::ChangePermission(serverKey, true);
    EXPECT_EQ(got.Msg, "");
    // Going public brings no new key. The empty Nodekey must not be written over the stored one,
    // which the comparison below would reveal.
    EXPECT_EQ(got.Nodekey, "");
    EXPECT_FALSE(got.networkError);
    EXPECT_TRUE(sim.IsPublic());

    NodeModel want = before;
    want.Public = true;
    EXPECT_EQ(Stored(serverKey), want);
}

TEST_F(NodeServerOpsTest, PermissionChangeRefusedChangesNothing) {
    NodeModel before = StoreSimNode(false);
    sim.SetMisbehaviour(Misbehaviour::ErrorAnswer);
    sim.SetErrorText("not now");
    // Going private is tried on a node that is already stored as private, and the watchdog's text
    // in Msg shows that it is still asked. The first refusal changes nothing, so both passes share
    // one baseline.
    for (bool makePublic : {true, false}) {
        rsp::KeyInfo got = nodeOps::ChangePermission(serverKey, makePublic);
        EXPECT_NE(got.Msg.find("not now"), std::string::npos) << got.Msg;
        EXPECT_EQ(got.Nodekey, "");
        EXPECT_FALSE(got.networkError);
        EXPECT_EQ(Stored(serverKey), before);
    }
}

TEST_F(NodeServerOpsTest, PermissionChangeOfAnUnknownNodeAsksNoWatchdog) {
    rsp::KeyInfo got = nodeOps::ChangePermission(serverKey, false);
    EXPECT_NE(got.Msg, "");
    EXPECT_EQ(got.Nodekey, "");
    EXPECT_FALSE(got.networkError);
    // The record is looked up before the watchdog is called. Otherwise the server could switch to
    // a new key with no record here to hold it.
    EXPECT_TRUE(sim.Requests().empty());
    EXPECT_FALSE(IsStored(serverKey));
}

// ---- key reset

TEST_F(NodeServerOpsTest, ResetSendsTheNodesPublicFlagAndStoresTheNewKey) {
    struct Case {
        bool isPublic;
        std::string body;
    };
    // A false flag is left out of the request body, giving {}, and just the true one is written
    // out.
    for (const Case& c : {Case{false, "{}"}, Case{true, R"({"IsPublic":true})"}}) {
        NodeModel before = StoreSimNode(c.isPublic);
        // The simulator keeps its log across both passes; without clearing it the second pass
        // would count two requests.
        sim.ClearRequests();
        rsp::KeyInfo got = nodeOps::ResetVpnServerConnectKey(serverKey, c.isPublic);
        EXPECT_EQ(got.Msg, "");
        EXPECT_FALSE(got.networkError);
        EXPECT_EQ(got.Nodekey, sim.ConnectKey());
        auto requests = sim.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].ApiName, "ResetVpnServerConnectKey");
        EXPECT_EQ(requests[0].Body, c.body);

        NodeModel want = before;
        want.NodeKey = got.Nodekey;
        EXPECT_EQ(Stored(serverKey), want);
    }
}

TEST_F(NodeServerOpsTest, ResetOfAnUnstoredNodeStoresNothing) {
    rsp::KeyInfo got = nodeOps::ResetVpnServerConnectKey(serverKey, false);
    EXPECT_EQ(got.Msg, "");
    // Unlike a permission change, a reset does not need a record. The server's key does change, so
    // the result is where the caller gets the new one.
    EXPECT_EQ(got.Nodekey, sim.ConnectKey());
    EXPECT_FALSE(IsStored(serverKey));
}

TEST_F(NodeServerOpsTest, ResetThatTimesOutKeepsTheKeyAndFlagsTheNetwork) {
    NodeModel before = StoreSimNode(false);
    sim.SetMisbehaviour(Misbehaviour::NoAnswer);
    rsp::KeyInfo got = nodeOps::ResetVpnServerConnectKey(serverKey, false);
    EXPECT_NE(got.Msg.find("i/o timeout"), std::string::npos) << got.Msg;
    // No answer means no known new key, so the result carries none and the record keeps the old
    // one.
    EXPECT_EQ(got.Nodekey, "");
    EXPECT_TRUE(got.networkError);
    EXPECT_EQ(Stored(serverKey), before);
}

// ---- uninstall

TEST_F(NodeServerOpsTest, UninstallAsksTheWatchdogAndLeavesTheRecord) {
    NodeModel before = StoreSimNode(true);
    rsp::KeyInfo got = nodeOps::UninstallVpnServerAndSelf(serverKey);
    EXPECT_EQ(got.Msg, "");
    EXPECT_EQ(got.Nodekey, "");
    EXPECT_FALSE(got.networkError);
    EXPECT_TRUE(sim.UninstallRequested());
    // A successful uninstall still leaves the node in the list; removing the record takes a
    // separate delete.
    EXPECT_EQ(Stored(serverKey), before);

    sim.SetMisbehaviour(Misbehaviour::ErrorAnswer);
    sim.SetErrorText("cannot remove");
    got = nodeOps::UninstallVpnServerAndSelf(serverKey);
    // A refusal carries the watchdog's text, and since an answer did arrive it is not reported as
    // a network error.
    EXPECT_NE(got.Msg.find("cannot remove"), std::string::npos) << got.Msg;
    EXPECT_FALSE(got.networkError);
}

}  // namespace
