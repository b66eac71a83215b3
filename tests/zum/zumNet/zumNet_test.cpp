/*
 * The tests pin down how error texts are classed as network failures. One check looks for several
 * markers with exact case, while the other looks for a single phrase in any case and also accepts
 * an error object, whose text it reads.
 */
#include "zumNet/zumNet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct MsgCase {
    std::string text;
    bool network;
};

}  // namespace

TEST(IsErrorMsgNetwork, FindsEachMarkerAnywhereAndNothingElse) {
    // The markers may stand anywhere in the text. "host unreachable now" matches through its
    // lower-case word, while "Unreachable" alone does not.
    const std::vector<MsgCase> cases = {
        {"gurwmuyduf [zumRpcGoClientPv4.sendRequestTcp] c.req.Diale dial tcp 10.0.0.1:9080: "
         "i/o timeout addr:[10.0.0.1:9080]",
         true},
        {"connect: network is unreachable", true},
        {"connect: host unreachable now", true},
        {"wsasend: An established connection was aborted by the software in your host machine.",
         true},
        {"x [zumRpcGoClientTcp.sendRequest] read failed", true},
        // The protocol error of the TCP client is a fault of the peer, not of the network.
        {" [zumRpcGoClientPv4.sendRequestTcp] protocol error 1 7", false},
        {"connection refused", false},
        {"", false},
        // Markers are matched with their exact case.
        {"I/O TIMEOUT", false},
        {"Unreachable", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zumNet::IsErrorMsgNetwork(c.text), c.network) << c.text;
    }
}

TEST(ErrorMsgIsNetworkIsUnreachable, MatchesWithoutRegardToCase) {
    EXPECT_TRUE(
        zumNet::ErrorMsgIsNetworkIsUnreachable("dial tcp: connect: Network Is Unreachable"));
    EXPECT_TRUE(zumNet::ErrorMsgIsNetworkIsUnreachable("network is unreachable"));
    // The whole phrase is needed: "host is unreachable" lacks "network", and "network unreachable"
    // lacks "is".
    EXPECT_FALSE(zumNet::ErrorMsgIsNetworkIsUnreachable("host is unreachable"));
    EXPECT_FALSE(zumNet::ErrorMsgIsNetworkIsUnreachable("network unreachable"));
}

TEST(IsNetworkIsUnreachable, ReadsTheErrorsText) {
    // Capitals in the error's text make no difference here either.
    EXPECT_TRUE(zumNet::IsNetworkIsUnreachable(zumErr::Error("connect: NETWORK IS UNREACHABLE")));
    EXPECT_FALSE(zumNet::IsNetworkIsUnreachable(zumErr::Error("connection refused")));
}
