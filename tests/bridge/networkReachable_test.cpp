// The reachability check's reading of the kernel's route tables, and its test seam.
#include <gtest/gtest.h>

#include "VelmoraBridge.h"
#include "networkRoutes.h"

namespace {

using Names = std::vector<std::string>;

// The column line that opens the IPv4 table. The IPv6 rows below come without one.
const char* kIpv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// A row counts as a default route when destination and mask are all zeros and the lowest flag bit,
// "up", is set: 0003 passes, 0002 does not. For IPv6 the prefix length must be 00, so the 40 row
// is no default route.
TEST(DefaultRouteInterfaces, FindsUpDefaultRoutesOfBothFamilies) {
    struct Case {
        const char* what;
        std::string ipv4;
        std::string ipv6;
        // Compared in order and without repeats: the IPv4 interface comes before the IPv6 one, and
        // wlan0 is expected once although two rows name it.
        Names expected;
    } cases[] = {
        {"IPv4 default route",
         std::string(kIpv4Header) +
             "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
             "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n",
         "", Names{"eth0"}},
        {"only a local network route",
         std::string(kIpv4Header) +
             "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n",
         "", Names{}},
        {"default route that is down",
         std::string(kIpv4Header) +
             "eth0\t00000000\t0100A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n",
         "", Names{}},
        {"IPv6 default route, the reject route of lo skipped", "",
         "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
         "fe800000000000000000000000000001 00000400 00000001 00000000 00000003   wlan0\n"
         "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
         "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n"
         "20010db8000000000000000000000000 40 00000000000000000000000000000000 00 "
         "00000000000000000000000000000000 00000100 00000001 00000000 00000001   wlan0\n",
         Names{"wlan0"}},
        {"both families",
         std::string(kIpv4Header) + "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n",
         "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
         "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 eth1\n",
         Names{"tun0", "eth1"}},
        {"unreadable tables", "", "", Names{}},
        {"garbage", "eth0 zz\n\n\t\n", "short line\n", Names{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vmBridge::DefaultRouteInterfaces(c.ipv4, c.ipv6), c.expected) << c.what;
}

// Loopback reaches only the machine itself. The 64-character name is longer than Linux allows for
// an interface, so it tests the length handling as well as the lookup.
TEST(InterfaceIsUsable, LoopbackAndUnknownInterfacesAreNot) {
    EXPECT_FALSE(vmBridge::InterfaceIsUsable("lo"));
    EXPECT_FALSE(vmBridge::InterfaceIsUsable("no-such-if0"));
    EXPECT_FALSE(vmBridge::InterfaceIsUsable(""));
    EXPECT_FALSE(vmBridge::InterfaceIsUsable(std::string(64, 'x')));
}

// Forces both answers, since the machine's real state could match either one by chance.
TEST(NetworkReachable, TestsCanForceTheAnswer) {
    vmBridge::SetNetworkReachableForTest(true);
    EXPECT_TRUE(vmBridge::isNetworkReachable());
    vmBridge::SetNetworkReachableForTest(false);
    EXPECT_FALSE(vmBridge::isNetworkReachable());
    // The forced answer outlives the call that set it, so it is cleared here; otherwise later
    // tests in this process would still get false.
    vmBridge::SetNetworkReachableForTest(std::nullopt);
    (void)vmBridge::isNetworkReachable();  // the machine's own answer, whichever it is
}

}  // namespace
