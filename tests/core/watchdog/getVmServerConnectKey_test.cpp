/*
 * Follows AcquireConnectKey from a pasted server text to its result: the text is checked first,
 * then looked up among the stored nodes, and only then is a watchdog asked for the key. A
 * simulator on port 9080 plays the server, and refusing or filtered addresses stand in for
 * unreachable ones. Failures are reduced to a few user messages plus two flags, which are checked
 * together. The fixture keeps the node store in a temporary directory, so stored nodes do not leak
 * between tests.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "loopback.h"
#include "store/serverDb.h"
#include "store/store.h"
#include "support/TempDir.h"
#include "watchdog/getVmServerConnectKey.h"
#include "watchdog/watchdog.h"

namespace {

using namespace std::chrono_literals;
using watchdog::AcquireConnectKey;
using watchdog::GetVmServerConnectKeyResp;
using watchdogSim::Misbehaviour;

// Expected when the paste holds nothing but blanks.
const std::string kPaste =
    "Please paste the text to make sure you complete the process successfully.";
// Expected both for a malformed text and for a request that fails for a reason other than the
// network.
const std::string kCheck = "Please check the text to make sure your copy is correct.";
const std::string kUsed = "This server is already used. Please add a new provider node.";
// Goes with IsNetworkError set and ErrShouldOpenPort clear.
const std::string kNetwork = "Network error. Please check the WiFi or Cellular.";

// Short time-outs so the network cases end quickly.
const watchdog::ConnectKeyTimeouts kShort{500ms, 300ms};

// Each test gets its own empty node store.
class GetVmServerConnectKeyTest : public ::testing::Test {
  protected:
    // The variable changes before the reset, so that a store opened afterwards is looked for under
    // the temporary directory.
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        store::ResetServerDbForTest();
    }
    // TearDown runs before the members of the fixture are destroyed, so the store is reset while
    // dir still exists.
    void TearDown() override { store::ResetServerDbForTest(); }

    // Checks a failed result as a whole: besides the message and flags, neither a key nor an
    // address may come back. The default flags fit a failure that is not the network's.
    static void ExpectMessage(const GetVmServerConnectKeyResp& r, const std::string& msg,
                              bool network = false, bool openPort = false) {
        EXPECT_EQ(r.ErrMsg, msg);
        EXPECT_EQ(r.IsNetworkError, network);
        EXPECT_EQ(r.ErrShouldOpenPort, openPort);
        EXPECT_EQ(r.ConnectKey, "");
        EXPECT_EQ(r.SelfIp, "");
    }

    TempDir dir;
};

TEST_F(GetVmServerConnectKeyTest, GivesTheKeyAndAddressOfAGoodServer) {
    watchdogSim::WatchdogSimulator sim;
    // The address is random, so the server text can be taken only after the simulator has started.
    std::string ip = loopback::StartOn9080(sim);
    sim.SetConnectKey("the-connection-key");
    // Blanks around the text and extra pairs in it change nothing.
    GetVmServerConnectKeyResp r =
        AcquireConnectKey(" \n" + sim.ServerKeyText() + "&extra=1\t\r\n", kShort);
    EXPECT_EQ(r.ErrMsg, "");
    EXPECT_EQ(r.ConnectKey, "the-connection-key");
    EXPECT_EQ(r.SelfIp, ip);
    EXPECT_FALSE(r.IsNetworkError);
    EXPECT_FALSE(r.ErrShouldOpenPort);
    // A single request has to be enough to give both the key and the address.
    ASSERT_EQ(sim.Requests().size(), 1u);
    EXPECT_EQ(sim.Requests()[0].ApiName, "GetVpnServerConnectKey");
    EXPECT_EQ(sim.Requests()[0].Body, "{}");

    // The conversion carries the key, the address, the message and the network flag over to the
    // node answer.
    rsp::GetNodeInfo info = watchdog::ToGetNodeInfo(r);
    EXPECT_EQ(info.NodeKey, "the-connection-key");
    EXPECT_EQ(info.NodeIp, ip);
    EXPECT_EQ(info.ErrInfo, "");
    EXPECT_FALSE(info.networkError);
}

TEST_F(GetVmServerConnectKeyTest, AnswersTextMessagesBeforeAnyConnection) {
    // No simulator runs here. The refused texts show the rules: the scheme is matched by exact
    // case, the address must be numeric, and the key must be present, not empty and without a
    // further equals sign.
    struct Case {
        std::string text;
        // A reference is enough, as the messages are constants that outlive the table.
        const std::string& msg;
    } cases[] = {
        {"", kPaste},
        {" \n\t\r\n ", kPaste},
        {"hello", kCheck},
        {"VMNM://?ip=127.0.0.1&k=abc", kCheck},
        {"https://?ip=127.0.0.1&k=abc", kCheck},
        {"vmnm://?ip=localhost&k=abc", kCheck},
        {"vmnm://?ip=127.0.0.1", kCheck},
        {"vmnm://?ip=127.0.0.1&k=", kCheck},
        {"vmnm://?ip=127.0.0.1&k=YWJj=", kCheck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectMessage(AcquireConnectKey(c.text, kShort), c.msg);
    }
}

TEST_F(GetVmServerConnectKeyTest, RefusesAServerAlreadyStored) {
    watchdogSim::WatchdogSimulator sim;
    loopback::StartOn9080(sim);
    store::NodeModel node;
    node.ManagerKey = sim.ServerKeyText();
    node.NodeKey = "k";
    node.NodeName = "n";
    // SdbSetServer returns an error text, and empty means stored.
    ASSERT_EQ(store::SdbSetServer(node), "");

    ExpectMessage(AcquireConnectKey("  " + sim.ServerKeyText() + "\n", kShort), kUsed);
    // The refusal comes from the store alone, before anything is sent.
    EXPECT_TRUE(sim.Requests().empty());
    // The comparison is exact: another text for the same server is not refused.
    EXPECT_EQ(AcquireConnectKey(sim.ServerKeyText() + "&x=1", kShort).ErrMsg, "");
}

TEST_F(GetVmServerConnectKeyTest, RefusesAServerStoredWithTheBlanksOfItsPaste) {
    watchdogSim::WatchdogSimulator sim;
    loopback::StartOn9080(sim);
    store::NodeModel node;
    node.ManagerKey = "\t " + sim.ServerKeyText() + "\r\n";  // as earlier versions stored it
    node.NodeKey = "k";
    node.NodeName = "n";
    ASSERT_EQ(store::SdbSetServer(node), "");

    ExpectMessage(AcquireConnectKey(sim.ServerKeyText(), kShort), kUsed);
    EXPECT_TRUE(sim.Requests().empty());
}

TEST_F(GetVmServerConnectKeyTest, NonNetworkFailuresAskToCheckTheText) {
    watchdogSim::WatchdogSimulator sim;
    std::string ip = loopback::StartOn9080(sim);
    // A server under another key.
    ExpectMessage(AcquireConnectKey(watchdogSim::ServerKeyText(ip, "not-the-key"), kShort), kCheck);

    // In each of these modes the server can be reached but its answer is unusable, so the advice
    // concerns the text and not the network.
    for (Misbehaviour m : {Misbehaviour::ErrorAnswer, Misbehaviour::WrongKey,
                           Misbehaviour::BadStatus, Misbehaviour::ZeroLength}) {
        sim.SetMisbehaviour(m);
        ExpectMessage(AcquireConnectKey(sim.ServerKeyText(), kShort), kCheck);
    }
    // The misbehaviour is cleared first so that the body "[]" arrives intact and fails only when
    // it is decoded.
    sim.SetMisbehaviour(Misbehaviour::None);
    sim.SetRawAnswerBody("[]");
    ExpectMessage(AcquireConnectKey(sim.ServerKeyText(), kShort), kCheck);

    // Nothing listening: refused at once, which is not a network failure.
    ExpectMessage(AcquireConnectKey("vmnm://?ip=" + loopback::RefusingIp() + "&k=abc", kShort),
                  kCheck);
}

TEST_F(GetVmServerConnectKeyTest, TimeOutWithAnOpenPortIsANetworkError) {
    watchdogSim::WatchdogSimulator sim;
    loopback::StartOn9080(sim);
    // The server can be connected to but never answers. The request times out while the port
    // proves open, so the user is not told to open it.
    sim.SetMisbehaviour(Misbehaviour::NoAnswer);
    ExpectMessage(AcquireConnectKey(sim.ServerKeyText(), kShort), kNetwork, true, false);
}

TEST_F(GetVmServerConnectKeyTest, FilteredPortAsksToOpenIt) {
    // Must live until the call returns, since its sockets keep the accept queue full.
    loopback::FilteredPort filtered;
    GetVmServerConnectKeyResp r =
        AcquireConnectKey("vmnm://?ip=" + filtered.Ip() + "&k=abc", kShort);
    // Both flags are set, and the message is this code instead of the usual network text.
    ExpectMessage(r, "s7kpg2suu3", true, true);
    rsp::GetNodeInfo info = watchdog::ToGetNodeInfo(r);
    EXPECT_EQ(info.ErrInfo, "s7kpg2suu3");
    EXPECT_TRUE(info.networkError);
}

TEST_F(GetVmServerConnectKeyTest, ReachesAWatchdogOnIpv6) {
    watchdogSim::WatchdogSimulator sim;
    // The second argument selects IPv6, where ::1 is the one address to use.
    ASSERT_EQ(loopback::StartOn9080(sim, true), "::1");
    sim.SetConnectKey("v6-key");
    std::string text = sim.ServerKeyText();
    // The colons are escaped in the text, so ::1 is written %3A%3A1.
    EXPECT_EQ(text.rfind("vmnm://?ip=%3A%3A1&k=", 0), 0u);

    GetVmServerConnectKeyResp r = AcquireConnectKey(text, kShort);
    EXPECT_EQ(r.ErrMsg, "");
    EXPECT_EQ(r.ConnectKey, "v6-key");
    // The address is given back without the brackets that a host with a port needs.
    EXPECT_EQ(r.SelfIp, "::1");
    // The node calls work the same way.
    EXPECT_FALSE(watchdog::SetVmServerPublic(text));
    // Reads the state back from the server, which shows that the call before it took effect there.
    EXPECT_TRUE(watchdog::RefreshVpnServerByManageKey(text).IsPublic);
}

}  // namespace
