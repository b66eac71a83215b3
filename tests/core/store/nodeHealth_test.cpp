#include <gtest/gtest.h>

#include "store/serverDb.h"
#include "store/store.h"
#include "storeFixture.h"

using store::NodeHealth;
using store::NodeModel;

namespace {

const std::string kKey = "vmnm://?ip=10.1.1.1&k=psk";

void StoreNode(const std::string& managerKey) {
    NodeModel n;
    n.ManagerKey = managerKey;
    n.NodeName = "n-" + managerKey;
    ASSERT_EQ(store::SdbSetServer(n), "");
}

}  // namespace

TEST_F(StoreTest, HealthIsStoredAsExactJsonUnderTheServerKey) {
    StoreNode(kKey);
    store::SdbSetNodeHealth(kKey, {false, "2024-01-02 03:04 (UTC+08:00)", "a <b> & \"c\""});
    auto raw = OpenRaw();
    EXPECT_EQ(raw->Get("k1NodeHealth", kKey).Value,
              R"j({"Reachable":false,"CheckedAt":"2024-01-02 03:04 (UTC+08:00)",)j"
              R"j("Error":"a \u003cb\u003e \u0026 \"c\""})j");
    auto stored = store::SdbGetNodeHealthMap();
    ASSERT_EQ(stored.count(kKey), 1u);
    EXPECT_EQ(stored.at(kKey),
              (NodeHealth{false, "2024-01-02 03:04 (UTC+08:00)", "a <b> & \"c\""}));
    // The node record itself is untouched by its health.
    EXPECT_EQ(raw->Get("k1ServerRecord", kKey).Value.find("Reachable"), std::string::npos);
}

TEST_F(StoreTest, HealthOfANodeThatIsNotStoredIsNotWritten) {
    store::SdbSetNodeHealth(kKey, {true, "t", ""});
    EXPECT_TRUE(store::SdbGetNodeHealthMap().empty());
    EXPECT_EQ(OpenRaw()->Get("k1NodeHealth", kKey).Value, "");
}

TEST_F(StoreTest, RemovingANodeRemovesItsHealth) {
    StoreNode(kKey);
    StoreNode(kKey + "2");
    store::SdbSetNodeHealth(kKey, {true, "t1", ""});
    store::SdbSetNodeHealth(kKey + "2", {false, "t2", "e"});
    store::SdbDeleteNode(kKey);
    auto stored = store::SdbGetNodeHealthMap();
    EXPECT_EQ(stored.count(kKey), 0u);
    EXPECT_EQ(stored.count(kKey + "2"), 1u);
    EXPECT_EQ(OpenRaw()->Get("k1NodeHealth", kKey).Value, "");
}

TEST_F(StoreTest, HealthEntriesThatDoNotDecodeAreLeftOut) {
    StoreNode(kKey);
    StoreNode(kKey + "2");
    store::SdbSetNodeHealth(kKey + "2", {true, "t", ""});
    auto raw = OpenRaw();
    for (const char* bad : {"not json", R"({"Reachable":"yes"})", "[1]"}) {
        ASSERT_EQ(raw->Set("k1NodeHealth", kKey, bad), "");
        auto stored = store::SdbGetNodeHealthMap();
        EXPECT_EQ(stored.count(kKey), 0u) << bad;
        EXPECT_EQ(stored.count(kKey + "2"), 1u) << bad;
    }
}
