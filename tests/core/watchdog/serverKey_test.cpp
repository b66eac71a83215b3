/*
 * Checks the path from a server text to something that can be connected to: the text is verified
 * and split into address and key, the address gets the watchdog port, and a client is made from
 * both. Each stage hands on the error code of the check before it. The last test covers the
 * separate probe that tells whether a TCP port can be reached.
 */
#include <gtest/gtest.h>

#include "loopback.h"
#include "vm2WatchdogPublic/vm2WatchdogPublic.h"
#include "watchdog/serverKey.h"

namespace {

using vm2WatchdogPublic::UnmarshalAndVerifyConfigS;

TEST(ServerKeyText, ChecksTheTextAndGivesItsValues) {
    // An empty code means the text passed. The first of repeated pairs wins, unknown pairs and
    // outer blanks are ignored, and a missing key still passes here. When the address is refused,
    // as with example.com, it is still returned but the key is left empty.
    struct Case {
        std::string text;
        std::string code;
        std::string ip;
        std::string psk;
    } cases[] = {
        {"vmnm://?ip=1.2.3.4&k=abc", "", "1.2.3.4", "abc"},
        {"  vmnm://?k=abc&x=y&ip=1.2.3.4\n", "", "1.2.3.4", "abc"},
        {"vmnm://?ip=1.2.3.4&ip=5.6.7.8&k=a&k=b", "", "1.2.3.4", "a"},
        {"vmnm://?ip=1.2.3.4", "", "1.2.3.4", ""},
        {"vmnm://?ip=%3A%3A1&k=abc", "", "::1", "abc"},
        {"vmnm://?ip=2001%3Adb8%3A%3A1&k=abc", "", "2001:db8::1", "abc"},
        {"", "wmp8jjhg6e", "", ""},
        {"vmnm://?", "wmp8jjhg6e", "", ""},
        {"ip=1.2.3.4&k=abc", "wmp8jjhg6e", "", ""},
        {"vmnm://?ip=1.2.3.4&k=abc=", "wmp8jjhg6e", "", ""},
        {"vmnm://?ip=1.2.3.4&k=a+b", "wmp8jjhg6e", "", ""},
        {"VMNM://?ip=1.2.3.4&k=abc", "u3dmvp6d2y", "", ""},
        {"http://?ip=1.2.3.4&k=abc", "u3dmvp6d2y", "", ""},
        {"vmnm://?k=abc", "96vg3s9vge", "", ""},
        {"vmnm://?ip=example.com&k=abc", "96vg3s9vge", "example.com", ""},
        {"vmnm://?ip=1.2.3&k=abc", "96vg3s9vge", "1.2.3", ""},
        {"vmnm://?ip=1.2.3.4%00x&k=abc", "96vg3s9vge", std::string("1.2.3.4\0x", 9), ""},
        {"vmnm://?ip=%5B%3A%3A1%5D&k=abc", "96vg3s9vge", "[::1]", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        vm2WatchdogPublic::VerifyConfigResult r = UnmarshalAndVerifyConfigS(c.text);
        EXPECT_EQ(r.Code, c.code);
        EXPECT_EQ(r.Config.ServerIp, c.ip);
        EXPECT_EQ(r.Config.PskString, c.psk);
    }
}

// IPv6 needs the brackets because its own colons could not be told from the one before the port.
TEST(ServerKeyText, WatchdogAddressIsPort9080AndBracketsIpv6) {
    watchdog::HostAndPsk v4 = watchdog::parseHostAndPskString("vmnm://?ip=1.2.3.4&k=abc");
    ASSERT_FALSE(v4.Err);
    EXPECT_EQ(v4.Host, "1.2.3.4:9080");
    EXPECT_EQ(v4.PskString, "abc");

    watchdog::HostAndPsk v6 = watchdog::parseHostAndPskString("vmnm://?ip=2001%3Adb8%3A%3A1&k=q");
    ASSERT_FALSE(v6.Err);
    EXPECT_EQ(v6.Host, "[2001:db8::1]:9080");

    watchdog::HostAndPsk bad = watchdog::parseHostAndPskString("vmnm://?ip=host&k=abc");
    ASSERT_TRUE(bad.Err);
    EXPECT_EQ(bad.Err->Text(), "96vg3s9vge");
}

TEST(ServerKeyText, ClientNeedsAValidTextWithAKey) {
    EXPECT_FALSE(watchdog::newWatchDogClientWithKey("vmnm://?ip=1.2.3.4&k=abc").Err);
    struct Case {
        const char* text;
        const char* err;
    } cases[] = {
        {"vmnm://?ip=1.2.3.4", "wmp8jjhg6e"},         {"vmnm://?ip=1.2.3.4&k=", "wmp8jjhg6e"},
        {"vmnm://ip=1.2.3.4&k=abc", "wmp8jjhg6e"},    {"vmnx://?ip=1.2.3.4&k=abc", "u3dmvp6d2y"},
        {"vmnm://?ip=localhost&k=abc", "96vg3s9vge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        watchdog::WatchDogClientResult r = watchdog::newWatchDogClientWithKey(c.text);
        ASSERT_TRUE(r.Err);
        EXPECT_EQ(r.Err->Text(), c.err);
        // On failure the client has no send function, so Err has to be looked at before the client
        // is used.
        EXPECT_FALSE(r.Client.sendRequest);
    }
}

TEST(HostCanBeConnectTcp, TellsAnOpenPortFromAClosedOrFilteredOne) {
    watchdogSim::WatchdogSimulator sim;
    std::string open = loopback::StartOn9080(sim);
    EXPECT_TRUE(watchdog::hostCanBeConnectTcp(open + ":9080"));

    // Nothing listens there, so the attempt is refused and needs no time limit of its own.
    EXPECT_FALSE(watchdog::hostCanBeConnectTcp(loopback::RefusingIp() + ":9080"));

    // Connection attempts here get no answer at all, so only the 200 ms limit ends the probe.
    loopback::FilteredPort filtered;
    EXPECT_FALSE(
        watchdog::hostCanBeConnectTcp(filtered.Ip() + ":9080", std::chrono::milliseconds(200)));
    // An address that cannot be parsed counts as not reachable.
    EXPECT_FALSE(watchdog::hostCanBeConnectTcp("not an address"));
}

}  // namespace
