/*
 * Runs the watchdog client against a simulator over real loopback connections. The tests follow a
 * call in both directions: which API name and body reach the server, and how its answer, error or
 * silence comes back as a result. The simulator keeps its key and public flag between calls, so a
 * test can change the state with one call and read it back with another. The final tests cover the
 * functions that take a server text and make the client themselves.
 */
#include <gtest/gtest.h>

#include "loopback.h"
#include "watchdog/serverKey.h"
#include "watchdog/watchdog.h"
#include "zumNet/zumNet.h"

namespace {

using watchdogSim::Misbehaviour;
using namespace std::chrono_literals;

class WatchdogClientTest : public ::testing::Test {
  protected:
    // A failed assertion here keeps the test body from running without a server. The known key
    // lets later tests see that it was replaced.
    void SetUp() override {
        ip = loopback::StartOn9080(sim);
        ASSERT_FALSE(ip.empty());
        sim.SetConnectKey("key-1");
    }

    // Builds a client from the simulator's current server text. The check is EXPECT because ASSERT
    // returns without a value and works only in void functions.
    watchdog::Client_vmWatchdogRpc Client(std::chrono::milliseconds timeout = 10s) {
        watchdog::WatchDogClientResult c =
            watchdog::newWatchDogClientWithKey(sim.ServerKeyText(), timeout);
        EXPECT_FALSE(c.Err);
        return c.Client;
    }

    // Gives an empty record when nothing arrived, so the comparison fails normally where back() on
    // an empty list would be undefined.
    watchdogSim::ReceivedRequest LastRequest() {
        auto all = sim.Requests();
        return all.empty() ? watchdogSim::ReceivedRequest{} : all.back();
    }

    watchdogSim::WatchdogSimulator sim;
    std::string ip;
};

TEST_F(WatchdogClientTest, SendsEachApiWithItsBody) {
    watchdog::Client_vmWatchdogRpc c = Client();
    struct Case {
        // The results of the calls are dropped, since only what the server received matters here.
        std::function<void()> call;
        const char* api;
        const char* body;
    } cases[] = {
        {[&] { c.GetVpnServerConnectKey(); }, "GetVpnServerConnectKey", "{}"},
        {[&] { c.SetVpnServerPublic(); }, "SetVpnServerPublic", "{}"},
        {[&] { c.SetVpnServerPrivate(); }, "SetVpnServerPrivate", "{}"},
        {[&] { c.ResetVpnServerConnectKey(true); }, "ResetVpnServerConnectKey",
         R"({"IsPublic":true})"},
        {[&] { c.ResetVpnServerConnectKey(false); }, "ResetVpnServerConnectKey", "{}"},
        {[&] { c.UninstallVpnServerAndSelf(); }, "UninstallVpnServerAndSelf", "{}"},
        {[&] { c.RefreshVpnServer(); }, "RefreshVpnServer", "{}"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.api);
        // Without this, a call that sent nothing would be judged by the request of the case before
        // it.
        sim.ClearRequests();
        k.call();
        watchdogSim::ReceivedRequest got = LastRequest();
        EXPECT_EQ(got.ApiName, k.api);
        EXPECT_EQ(got.Body, k.body);
        EXPECT_FALSE(got.Udp);
        // Short frames, and frames DEFLATE does not shrink, go uncompressed.
        EXPECT_EQ(got.EnvelopeFlag, 0);
    }
}

TEST_F(WatchdogClientTest, GivesEachCallsResultAndTheServerFollows) {
    // One client serves all the calls, and the order matters because each step starts from the
    // state the last one left.
    watchdog::Client_vmWatchdogRpc c = Client();
    watchdog::WatchdogKeyResult key = c.GetVpnServerConnectKey();
    ASSERT_FALSE(key.Err);
    EXPECT_EQ(key.ConnectKey, "key-1");

    // The call returns only an error, so false means success; the refresh that follows shows the
    // effect.
    EXPECT_FALSE(c.SetVpnServerPublic());
    watchdog::WatchdogPublicResult state = c.RefreshVpnServer();
    ASSERT_FALSE(state.Err);
    EXPECT_TRUE(state.IsPublic);

    // Going private also replaces the key. The answer must carry the server's new key and not
    // key-1.
    key = c.SetVpnServerPrivate();
    ASSERT_FALSE(key.Err);
    EXPECT_EQ(key.ConnectKey, sim.ConnectKey());
    EXPECT_NE(key.ConnectKey, "key-1");
    EXPECT_FALSE(c.RefreshVpnServer().IsPublic);

    // With true, one call both renews the key and makes the server public again.
    key = c.ResetVpnServerConnectKey(true);
    ASSERT_FALSE(key.Err);
    EXPECT_EQ(key.ConnectKey, sim.ConnectKey());
    EXPECT_TRUE(sim.IsPublic());

    EXPECT_FALSE(c.UninstallVpnServerAndSelf());
    EXPECT_TRUE(sim.UninstallRequested());
}

TEST_F(WatchdogClientTest, DecodesOddAnswersFromTheWire) {
    watchdog::Client_vmWatchdogRpc c = Client();
    // A raw body stays in force until the next one is set, so it applies to every call in between.
    sim.SetRawAnswerBody("null");
    watchdog::WatchdogKeyResult key = c.GetVpnServerConnectKey();
    EXPECT_FALSE(key.Err);
    EXPECT_EQ(key.ConnectKey, "");

    // The exact case of the name matters on this path too: the answer counts as valid but yields
    // no key.
    sim.SetRawAnswerBody(R"({"connectkey":"x"})");
    key = c.SetVpnServerPrivate();
    EXPECT_FALSE(key.Err);
    EXPECT_EQ(key.ConnectKey, "");

    sim.SetRawAnswerBody(R"({"IsPublic":true,"Extra":[1,2]})");
    watchdog::WatchdogPublicResult state = c.RefreshVpnServer();
    EXPECT_FALSE(state.Err);
    EXPECT_TRUE(state.IsPublic);

    // The empty body travels as a valid answer and fails only in the decoder.
    sim.SetRawAnswerBody("");
    key = c.GetVpnServerConnectKey();
    ASSERT_TRUE(key.Err);
    EXPECT_EQ(key.Err->Text(), "EOF ");

    // This body also stays set for the last two calls, which succeed in spite of it.
    sim.SetRawAnswerBody("[]");
    key = c.ResetVpnServerConnectKey(false);
    ASSERT_TRUE(key.Err);
    EXPECT_EQ(key.Err->Text(), "need a { or null but get [[] 91");

    // The two calls whose answer is not used do not look at it.
    EXPECT_FALSE(c.SetVpnServerPublic());
    EXPECT_FALSE(c.UninstallVpnServerAndSelf());
}

TEST_F(WatchdogClientTest, ServerFailuresComeBackAsTheirTexts) {
    watchdog::Client_vmWatchdogRpc c = Client(5s);

    // The server's own error text comes back unchanged, whether the call returns a result or only
    // an error.
    sim.SetMisbehaviour(Misbehaviour::ErrorAnswer);
    sim.SetErrorText("abc");
    watchdog::WatchdogKeyResult key = c.GetVpnServerConnectKey();
    ASSERT_TRUE(key.Err);
    EXPECT_EQ(key.Err->Text(), "abc");
    zumErr::Err err = c.SetVpnServerPublic();
    ASSERT_TRUE(err);
    EXPECT_EQ(err->Text(), "abc");

    sim.SetMisbehaviour(Misbehaviour::BadStatus);
    key = c.GetVpnServerConnectKey();
    ASSERT_TRUE(key.Err);
    EXPECT_EQ(key.Err->Text(), " [zumRpcGoClientPv4.sendRequestTcp] protocol error 1 7");

    // An answer of length zero fails in the transport with its own text, unlike the empty body
    // above, which reaches the decoder and gives "EOF ".
    sim.SetMisbehaviour(Misbehaviour::ZeroLength);
    watchdog::WatchdogPublicResult state = c.RefreshVpnServer();
    ASSERT_TRUE(state.Err);
    EXPECT_EQ(state.Err->Text(), " drbz6yv5w6 [zumRpcGoClientPv4.sendRequestTcp] len(outByte)==0");

    sim.SetMisbehaviour(Misbehaviour::WrongKey);
    key = c.SetVpnServerPrivate();
    ASSERT_TRUE(key.Err);
    // Only this part of the message is fixed, so it is searched for and not compared whole.
    EXPECT_NE(key.Err->Text().find("decrypt key error magic buf not match"), std::string::npos)
        << key.Err->Text();

    // The answer breaks off inside a frame, and the client must report that instead of decoding
    // the part it has.
    sim.SetMisbehaviour(Misbehaviour::CutFrame);
    key = c.GetVpnServerConnectKey();
    ASSERT_TRUE(key.Err);
    EXPECT_NE(key.Err->Text().find("rmgdfdcdx7"), std::string::npos) << key.Err->Text();

    // None of these is a network failure: the user is told to check the text.
    for (const char* text : {"abc", " [zumRpcGoClientPv4.sendRequestTcp] protocol error 1 7"}) {
        EXPECT_FALSE(zumNet::IsErrorMsgNetwork(text));
    }
}

TEST_F(WatchdogClientTest, SilentServerEndsInATimeOutAtTheDeadline) {
    sim.SetMisbehaviour(Misbehaviour::NoAnswer);
    // The 300 ms given here limit the wait, since the server never answers by itself.
    watchdog::WatchdogKeyResult key = Client(300ms).GetVpnServerConnectKey();
    ASSERT_TRUE(key.Err);
    EXPECT_NE(key.Err->Text().find("i/o timeout"), std::string::npos) << key.Err->Text();
    // The kind of failure is recognised from its text alone, so the wording "i/o timeout" has to
    // survive up to the caller.
    EXPECT_TRUE(zumNet::IsErrorMsgNetwork(key.Err->Text()));
}

// Uses no fixture, so no simulator is started for it.
TEST(WatchdogClientNoServer, RefusedConnectionIsNotANetworkFailure) {
    std::string ip = loopback::RefusingIp();
    watchdog::WatchDogClientResult c =
        watchdog::newWatchDogClientWithKey("vmnm://?ip=" + ip + "&k=abc", 5s);
    // Making the client succeeds although nothing listens, because only the text is checked; the
    // connection is first tried by the call below.
    ASSERT_FALSE(c.Err);
    watchdog::WatchdogKeyResult key = c.Client.GetVpnServerConnectKey();
    ASSERT_TRUE(key.Err);
    EXPECT_NE(key.Err->Text().find("connection refused"), std::string::npos) << key.Err->Text();
    // The message names the address and port that were tried.
    EXPECT_NE(key.Err->Text().find(ip + ":9080"), std::string::npos) << key.Err->Text();
    // Unlike a time-out, a refusal is not classed as a network error, which is why the key lookup
    // then advises checking the text.
    EXPECT_FALSE(zumNet::IsErrorMsgNetwork(key.Err->Text()));
}

// The functions behind the node operations, each from a server key text.
TEST_F(WatchdogClientTest, ServerKeyFunctionsCallTheWatchdog) {
    // This text is all the functions get to find the server, so each of them has to parse it anew.
    std::string text = sim.ServerKeyText();
    EXPECT_FALSE(watchdog::SetVmServerPublic(text));
    EXPECT_TRUE(sim.IsPublic());

    watchdog::WatchdogPublicResult state = watchdog::RefreshVpnServerByManageKey(text);
    EXPECT_FALSE(state.Err);
    EXPECT_TRUE(state.IsPublic);

    // The answer carries a new key, which must be the one the server now holds.
    watchdog::WatchdogKeyResult key = watchdog::SetVmServerPrivate(text);
    EXPECT_FALSE(key.Err);
    EXPECT_EQ(key.ConnectKey, sim.ConnectKey());
    EXPECT_FALSE(sim.IsPublic());

    key = watchdog::ResetVpnServerConnectKey(text, true);
    EXPECT_FALSE(key.Err);
    EXPECT_EQ(key.ConnectKey, sim.ConnectKey());
    // The flag given to the function must reach the request body, and this reset is the last
    // request so far.
    EXPECT_EQ(sim.Requests().back().Body, R"({"IsPublic":true})");

    EXPECT_FALSE(watchdog::UninstallVpnServerAndSelf(text));
    EXPECT_TRUE(sim.UninstallRequested());
}

TEST(WatchdogServerKeyFunctions, BadTextsFailWithTheCheckCodeBeforeAnyConnection) {
    // The first text fails on its address, as a host name is not accepted. The second has a valid
    // address but no key, so it is refused when the client is made.
    const std::string bad = "vmnm://?ip=no.such.host&k=abc";
    const std::string noKey = "vmnm://?ip=127.0.0.1";
    for (const std::string& text : {bad, noKey}) {
        // The same code must come out of all five functions, whether they return a bare error or a
        // result that holds one.
        std::string code = text == bad ? "96vg3s9vge" : "wmp8jjhg6e";
        EXPECT_EQ(watchdog::SetVmServerPublic(text)->Text(), code);
        EXPECT_EQ(watchdog::SetVmServerPrivate(text).Err->Text(), code);
        EXPECT_EQ(watchdog::ResetVpnServerConnectKey(text, false).Err->Text(), code);
        EXPECT_EQ(watchdog::UninstallVpnServerAndSelf(text)->Text(), code);
        EXPECT_EQ(watchdog::RefreshVpnServerByManageKey(text).Err->Text(), code);
    }
}

}  // namespace
