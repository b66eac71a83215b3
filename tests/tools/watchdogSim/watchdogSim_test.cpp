/*
 * Tests the watchdog simulator from outside, over real loopback sockets, with the hand-written
 * client of rawPv4. A test sets the simulator's state or misbehaviour, sends an envelope over TCP
 * or UDP, and compares the raw answer bytes and the simulator's record of requests. The later
 * tests use several threads to check calls held open, the limit on them, and stopping. Where
 * threads are involved, a test first waits until the simulator has seen a request, because only
 * then is the call really being held.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "rawPv4.h"
#include "watchdogSimCore.h"
#include "zumQueryOnlyUrl/zumQueryOnlyUrl.h"

namespace {

using watchdogSim::Misbehaviour;
using watchdogSim::WatchdogSimulator;

const std::string kIp = "127.0.0.1";

// Gives each test a fresh, running simulator with a known connect key, so that whole answers can
// be compared as text.
class WatchdogSimTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Start returns an error value, so false means success. Port 0 lets the system pick a free
        // port, which sim.Port() then reports.
        ASSERT_FALSE(sim.Start(kIp, 0));
        sim.SetConnectKey("key-1");
    }

    // The answer frame (status byte + body) of one plain TCP call.
    std::string Call(std::string_view api, std::string_view body = "{}") {
        rawPv4::TcpAnswer a = rawPv4::CallTcp(kIp, sim.Port(), sim.PskString(),
                                              rawPv4::RequestEnvelope(api, body, false));
        // A failed call becomes text, so it shows up in the comparison of the calling test.
        if (a.err) return "error: " + a.err->Text();
        return rawPv4::OpenAnswer(a.envelope);
    }

    WatchdogSimulator sim;
};

TEST_F(WatchdogSimTest, ServesTheSixApisAndKeepsTheNodeState) {
    // The first byte of an answer is its status: 2 for success with a JSON body, 1 for an error
    // with plain text.
    EXPECT_EQ(Call("GetVpnServerConnectKey"), "\x02{\"ConnectKey\":\"key-1\"}");
    EXPECT_EQ(Call("RefreshVpnServer"), "\x02{\"IsPublic\":false}");

    EXPECT_EQ(Call("SetVpnServerPublic"), "\x02{}");
    EXPECT_TRUE(sim.IsPublic());
    EXPECT_EQ(Call("RefreshVpnServer"), "\x02{\"IsPublic\":true}");

    // Going private also replaces the connect key, and the answer carries the new one.
    std::string priv = Call("SetVpnServerPrivate");
    EXPECT_FALSE(sim.IsPublic());
    EXPECT_NE(sim.ConnectKey(), "key-1");
    EXPECT_EQ(priv, "\x02{\"ConnectKey\":\"" + sim.ConnectKey() + "\"}");

    std::string before = sim.ConnectKey();
    std::string reset = Call("ResetVpnServerConnectKey", R"({"IsPublic":true})");
    EXPECT_TRUE(sim.IsPublic());
    EXPECT_NE(sim.ConnectKey(), before);
    EXPECT_EQ(reset, "\x02{\"ConnectKey\":\"" + sim.ConnectKey() + "\"}");
    // A body without IsPublic counts as false: the node was public after the previous reset and is
    // private after this one.
    Call("ResetVpnServerConnectKey", "{}");
    EXPECT_FALSE(sim.IsPublic());

    EXPECT_FALSE(sim.UninstallRequested());
    EXPECT_EQ(Call("UninstallVpnServerAndSelf"), "\x02{}");
    EXPECT_TRUE(sim.UninstallRequested());

    EXPECT_EQ(Call("NoSuchApi"), "\x01unknown api NoSuchApi");
    // "[1" is broken JSON. The expected text is split into two literals because "\x01bad" would
    // take b, a and d as further hex digits.
    EXPECT_EQ(Call("ResetVpnServerConnectKey", "[1"),
              "\x01"
              "bad request body");
}

TEST_F(WatchdogSimTest, RecordsRequestsAsReceivedWithTheirEnvelopeFlag) {
    // Sent compressed, yet the record below must hold this text unpacked, next to the flag it came
    // with.
    std::string longBody = "{\"x\":\"" + std::string(200, 'a') + "\"}";
    rawPv4::CallTcp(kIp, sim.Port(), sim.PskString(),
                    rawPv4::RequestEnvelope("RefreshVpnServer", longBody, true));
    Call("GetVpnServerConnectKey");
    // Having the answer shows that the datagram was handled before the list is read.
    auto udp = rawPv4::CallUdp(kIp, sim.Port(), sim.PskString(),
                               rawPv4::RequestEnvelope("RefreshVpnServer", "{}", false),
                               std::chrono::seconds(10));
    ASSERT_TRUE(udp);

    std::vector<watchdogSim::ReceivedRequest> got = sim.Requests();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].EnvelopeFlag, 1);
    EXPECT_EQ(got[0].ApiName, "RefreshVpnServer");
    EXPECT_EQ(got[0].Body, longBody);
    EXPECT_FALSE(got[0].Udp);
    EXPECT_EQ(got[1].EnvelopeFlag, 0);
    EXPECT_EQ(got[1].Body, "{}");
    EXPECT_TRUE(got[2].Udp);

    sim.ClearRequests();
    EXPECT_TRUE(sim.Requests().empty());
}

TEST_F(WatchdogSimTest, LongAnswersGoCompressed) {
    // The body has 15 + 300 + 2 = 317 bytes, so a plain envelope with its flag and status bytes
    // would have 319. A size below 300 therefore shows real compression.
    sim.SetRawAnswerBody("{\"ConnectKey\":\"" + std::string(300, 'k') + "\"}");
    rawPv4::TcpAnswer a =
        rawPv4::CallTcp(kIp, sim.Port(), sim.PskString(),
                        rawPv4::RequestEnvelope("GetVpnServerConnectKey", "{}", false));
    ASSERT_FALSE(a.err);
    EXPECT_EQ(a.envelope[0], 1);
    EXPECT_LT(a.envelope.size(), 300u);
    EXPECT_EQ(rawPv4::OpenAnswer(a.envelope),
              "\x02{\"ConnectKey\":\"" + std::string(300, 'k') + "\"}");
}

TEST_F(WatchdogSimTest, RawAnswerBodyReplacesTheAnswerButNotTheStateChange) {
    sim.SetRawAnswerBody("[]");
    EXPECT_EQ(Call("SetVpnServerPublic"), "\x02[]");
    EXPECT_TRUE(sim.IsPublic());
    // An empty string is still a replacement and leaves only the status byte; nullopt brings the
    // normal answers back.
    sim.SetRawAnswerBody("");
    EXPECT_EQ(Call("GetVpnServerConnectKey"), "\x02");
    sim.SetRawAnswerBody(std::nullopt);
    EXPECT_EQ(Call("GetVpnServerConnectKey"), "\x02{\"ConnectKey\":\"key-1\"}");
}

TEST_F(WatchdogSimTest, MisbehavesOverTcpAsTold) {
    std::string envelope = rawPv4::RequestEnvelope("GetVpnServerConnectKey", "{}", false);
    auto call = [&] {
        return rawPv4::CallTcp(kIp, sim.Port(), sim.PskString(), envelope,
                               std::chrono::seconds(10));
    };

    sim.SetMisbehaviour(Misbehaviour::ErrorAnswer);
    sim.SetErrorText("abc");
    rawPv4::TcpAnswer a = call();
    ASSERT_FALSE(a.err);
    EXPECT_EQ(rawPv4::OpenAnswer(a.envelope),
              "\x01"
              "abc");

    sim.SetMisbehaviour(Misbehaviour::BadStatus);
    a = call();
    ASSERT_FALSE(a.err);
    EXPECT_EQ(rawPv4::OpenAnswer(a.envelope), "\x07{\"ConnectKey\":\"key-1\"}");

    // A length of zero is a complete answer for CallTcp, so there is no error. The length is
    // checked directly because OpenAnswer throws on an empty envelope.
    sim.SetMisbehaviour(Misbehaviour::ZeroLength);
    a = call();
    EXPECT_FALSE(a.err);
    EXPECT_EQ(a.length, 0u);

    // The prefix announces bytes that do not all come before the connection closes, hence a
    // nonzero length together with EOF.
    sim.SetMisbehaviour(Misbehaviour::CutFrame);
    a = call();
    ASSERT_TRUE(a.err);
    EXPECT_GT(a.length, 0u);
    EXPECT_EQ(a.err->Text(), "EOF");

    // The answer stream is made with a different key, so the client already fails at its header.
    sim.SetMisbehaviour(Misbehaviour::WrongKey);
    a = call();
    ASSERT_TRUE(a.err);
    EXPECT_EQ(a.err->Text(), "decrypt key error magic buf not match");

    sim.SetMisbehaviour(Misbehaviour::SlowAnswer);
    // Far below the ten seconds the client waits, so the answer is late but still arrives.
    sim.SetAnswerDelay(std::chrono::milliseconds(50));
    a = call();
    ASSERT_FALSE(a.err);
    EXPECT_EQ(rawPv4::OpenAnswer(a.envelope), "\x02{\"ConnectKey\":\"key-1\"}");

    sim.SetMisbehaviour(Misbehaviour::NoAnswer);
    // The short wait keeps the test quick, as this call can only end by its deadline.
    a = rawPv4::CallTcp(kIp, sim.Port(), sim.PskString(), envelope, std::chrono::milliseconds(200));
    ASSERT_TRUE(a.err);
    EXPECT_EQ(a.err->Text(), "i/o timeout");
    // One request for each of the seven misbehaviours above: they spoil the answer, not the
    // recording.
    EXPECT_EQ(sim.Requests().size(), 7u);
}

TEST_F(WatchdogSimTest, MisbehavesOverUdpAsTold) {
    std::string envelope = rawPv4::RequestEnvelope("RefreshVpnServer", "{}", false);
    auto call = [&](std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        return rawPv4::CallUdp(kIp, sim.Port(), sim.PskString(), envelope, wait);
    };
    auto key = zumCryptoEncryptV3::Get32PskFromString(sim.PskString());
    // CallUdp returns encrypted bytes. This opens them with the simulator's key and turns a
    // failure into text that can be compared.
    auto plain = [&](const std::string& datagram) {
        std::string out;
        zumErr::Err err = zumCryptoEncryptV3::DecryptV3(key, datagram, out);
        return err ? "error: " + err->Text() : out;
    };

    auto d = call();
    ASSERT_TRUE(d);
    EXPECT_EQ(rawPv4::OpenAnswer(plain(*d)), "\x02{\"IsPublic\":false}");

    sim.SetMisbehaviour(Misbehaviour::ErrorAnswer);
    sim.SetErrorText("abc");
    d = call();
    ASSERT_TRUE(d);
    EXPECT_EQ(rawPv4::OpenAnswer(plain(*d)),
              "\x01"
              "abc");

    // Over UDP this is a datagram that does arrive and decrypts to nothing, unlike NoAnswer, where
    // none comes.
    sim.SetMisbehaviour(Misbehaviour::ZeroLength);
    d = call();
    ASSERT_TRUE(d);
    EXPECT_EQ(plain(*d), "");

    sim.SetMisbehaviour(Misbehaviour::WrongKey);
    d = call();
    ASSERT_TRUE(d);
    EXPECT_EQ(plain(*d), "error: [zumCrypto.DecryptV3] magicCode not match mtjqaqzgm9");

    sim.SetMisbehaviour(Misbehaviour::NoAnswer);
    EXPECT_FALSE(call(std::chrono::milliseconds(200)));
}

TEST_F(WatchdogSimTest, DropsRequestsItCannotReadWithoutAnswering) {
    // A client with another key: the stream header check fails on the server.
    rawPv4::TcpAnswer a = rawPv4::CallTcp(kIp, sim.Port(), "another key",
                                          rawPv4::RequestEnvelope("RefreshVpnServer", "{}", false));
    ASSERT_TRUE(a.err);
    // EOF rather than a timeout shows that the server closed the connection itself.
    EXPECT_EQ(a.err->Text(), "EOF");

    // An envelope flag that does not exist, and a frame cut inside the API name.
    for (std::string bad : {std::string("\x05\x01"
                                        "A",
                                        3),
                            std::string("\x00\x09"
                                        "Short",
                                        7)}) {
        // The first input has flag 5 before a valid name; the second promises a name of 9 bytes
        // but holds 5. Their lengths are given explicitly because the second starts with a zero
        // byte, which would end a C string at once.
        a = rawPv4::CallTcp(kIp, sim.Port(), sim.PskString(), bad);
        ASSERT_TRUE(a.err);
        EXPECT_EQ(a.err->Text(), "EOF");
    }
    // A request enters the record only if it could be read in full.
    EXPECT_TRUE(sim.Requests().empty());
    // Still serving afterwards.
    EXPECT_EQ(Call("RefreshVpnServer"), "\x02{\"IsPublic\":false}");
}

TEST_F(WatchdogSimTest, StopEndsCallsHeldOpen) {
    sim.SetMisbehaviour(Misbehaviour::NoAnswer);
    std::thread caller([&] {
        rawPv4::CallTcp(kIp, sim.Port(), sim.PskString(),
                        rawPv4::RequestEnvelope("RefreshVpnServer", "{}", false));
    });
    // Waits up to 5 seconds for the request to be recorded; stopping earlier might meet no held
    // call and test nothing.
    for (int i = 0; i < 500 && sim.Requests().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(sim.Requests().size(), 1u);
    sim.Stop();  // must not wait for the held call's five minutes
    // The caller returns because Stop ends its connection.
    caller.join();
    // A stopped simulator reports port 0.
    EXPECT_EQ(sim.Port(), 0);
}

// Each call held open keeps a serving thread, up to 64 at once; one more is
// closed unread, and Stop ends them all.
TEST_F(WatchdogSimTest, HoldsSixtyFourCallsAtOnceAndClosesTheNext) {
    constexpr size_t kHeld = 64;
    sim.SetMisbehaviour(Misbehaviour::NoAnswer);
    auto call = [&] {
        return rawPv4::CallTcp(kIp, sim.Port(), sim.PskString(),
                               rawPv4::RequestEnvelope("RefreshVpnServer", "{}", false));
    };
    std::vector<std::thread> callers;
    for (size_t i = 0; i < kHeld; ++i)
        callers.emplace_back(call);
    // All the calls must be held before the extra one is made, or it would simply take a free
    // place.
    for (int i = 0; i < 1000 && sim.Requests().size() < kHeld; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(sim.Requests().size(), kHeld);

    EXPECT_TRUE(call().err);
    // The unchanged count shows that the extra call was turned away before its request was read.
    EXPECT_EQ(sim.Requests().size(), kHeld);
    // Has to come before the joins, since the callers are still waiting for answers that will not
    // come.
    sim.Stop();
    for (std::thread& t : callers)
        t.join();
}

// One thread serves quick calls in a row; a call about to wait, here in the
// request callback, first hands the accepting to another thread.
TEST(WatchdogSimServing, ACallWaitingInItsCallbackDoesNotHoldUpTheNext) {
    WatchdogSimulator sim;
    std::mutex mu;  // guards seen, firstSawSecond
    std::condition_variable changed;
    int seen = 0;
    bool firstSawSecond = false;
    // Only the first callback waits. It sets seen to 1 and sleeps, which releases mu; the second
    // callback can then enter, set seen to 2 and wake it. If the second call were not served
    // meanwhile, the wait would run out after 10 seconds and firstSawSecond would stay false.
    sim.SetOnRequest([&](const watchdogSim::ReceivedRequest&) {
        std::unique_lock lock(mu);
        ++seen;
        changed.notify_all();
        if (seen == 1) {
            firstSawSecond =
                changed.wait_for(lock, std::chrono::seconds(10), [&] { return seen == 2; });
        }
    });
    ASSERT_FALSE(sim.Start(kIp, 0));
    auto call = [&] {
        return rawPv4::CallTcp(kIp, sim.Port(), sim.PskString(),
                               rawPv4::RequestEnvelope("RefreshVpnServer", "{}", false));
    };
    std::thread first([&] { call(); });
    {
        // Makes sure the first call is inside its callback before the second is sent, so their
        // order is fixed.
        std::unique_lock lock(mu);
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return seen == 1; });
    }
    rawPv4::TcpAnswer second = call();
    first.join();
    ASSERT_FALSE(second.err) << second.err->Text();
    EXPECT_EQ(rawPv4::OpenAnswer(second.envelope), "\x02{\"IsPublic\":false}");
    // The callback writes firstSawSecond under this mutex, so it is read under it as well.
    std::lock_guard lock(mu);
    EXPECT_TRUE(firstSawSecond);
}

TEST(WatchdogSimStart, RefusesASecondStartAndNonLiteralAddresses) {
    WatchdogSimulator sim;
    ASSERT_FALSE(sim.Start(kIp, 0));
    // A true result is an error here: the simulator is already running.
    EXPECT_TRUE(sim.Start(kIp, 0));
    sim.Stop();
    // Only literal addresses are accepted, and this name would need a lookup. The refused start
    // leaves the simulator stopped, so the next one can succeed.
    EXPECT_TRUE(sim.Start("localhost", 0));
    ASSERT_FALSE(sim.Start(kIp, 0));  // can start again after a stop
}

TEST(WatchdogSimStart, ServesOnIpv6Loopback) {
    WatchdogSimulator sim;
    ASSERT_FALSE(sim.Start("::1", 0));
    rawPv4::TcpAnswer a = rawPv4::CallTcp("::1", sim.Port(), sim.PskString(),
                                          rawPv4::RequestEnvelope("RefreshVpnServer", "{}", false));
    ASSERT_FALSE(a.err);
    EXPECT_EQ(rawPv4::OpenAnswer(a.envelope), "\x02{\"IsPublic\":false}");
}

// Several keys are drawn because each call makes a new one and a single sample could miss a bad
// character. At 6 bits per character, 43 characters are the fewest that can hold 256 bits.
TEST(WatchdogSimServerKey, PrintsAParsableKeyTextWithA43CharacterKey) {
    for (int i = 0; i < 20; ++i) {
        std::string psk = watchdogSim::NewPskString();
        ASSERT_EQ(psk.size(), 43u);
        // These characters need no escaping in a URL query, so the key appears unchanged in the
        // server key text.
        EXPECT_EQ(psk.find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos)
            << psk;
    }
    WatchdogSimulator sim("abc_-1");
    ASSERT_FALSE(sim.Start("::1", 0));
    std::string text = sim.ServerKeyText();
    // The colons of an IPv6 address are escaped, turning "::1" into "%3A%3A1", and parsing must
    // restore them. The dots of the IPv4 address further down stay as they are.
    EXPECT_EQ(text, "vmnm://?ip=%3A%3A1&k=abc_-1");
    auto parsed = zumQueryOnlyUrl::ParseQueryUrlObj(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->GetFirstValueByKey("ip"), "::1");
    EXPECT_EQ(parsed->GetFirstValueByKey("k"), "abc_-1");
    EXPECT_EQ(watchdogSim::ServerKeyText("127.0.0.2", "k"), "vmnm://?ip=127.0.0.2&k=k");
}

}  // namespace
