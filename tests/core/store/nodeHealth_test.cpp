/*
 * Checks how the health of nodes is kept beside their records: as JSON in a table of its own,
 * under the node's key. The tests write through the store's functions and read back through its
 * map and, with OpenRaw, from the stored text, so a mistake made alike in writing and reading
 * still shows. Health depends on the node record: it is not written without one and is removed
 * along with it. The last test turns to the records themselves and compares a batch write with
 * single writes.
 */
#include <gtest/gtest.h>

#include "store/serverDb.h"
#include "store/store.h"
#include "storeFixture.h"

using store::NodeHealth;
using store::NodeModel;

namespace {

const std::string kKey = "vmnm://?ip=10.1.1.1&k=psk";

// An ASSERT that fails here returns only from this helper; the calling test is marked as failed
// but runs on.
void StoreNode(const std::string& managerKey) {
    NodeModel n;
    n.ManagerKey = managerKey;
    n.NodeName = "n-" + managerKey;
    ASSERT_EQ(store::SdbSetServer(n), "");
}

}  // namespace

TEST_F(StoreTest, HealthIsStoredAsExactJsonUnderTheServerKey) {
    StoreNode(kKey);
    store::SdbSetNodeHealths({{kKey, {false, "2024-01-02 03:04 (UTC+08:00)", "a <b> & \"c\""}}});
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

TEST_F(StoreTest, HealthOfNodesThatAreNotStoredIsNotWritten) {
    // Only the longer key is stored. The unknown kKey is a prefix of it, so the match must be on
    // the whole key, and one unknown entry must not stop the other from being written.
    StoreNode(kKey + "2");
    store::SdbSetNodeHealths({{kKey, {true, "t", ""}}, {kKey + "2", {true, "t2", ""}}});
    EXPECT_EQ(store::SdbGetNodeHealthMap().count(kKey), 0u);
    EXPECT_EQ(store::SdbGetNodeHealthMap().count(kKey + "2"), 1u);
    // The raw table is read as well, since the map alone could be hiding an entry that was
    // written.
    EXPECT_EQ(OpenRaw()->Get("k1NodeHealth", kKey).Value, "");
}

TEST_F(StoreTest, RemovingANodeRemovesItsHealth) {
    StoreNode(kKey);
    StoreNode(kKey + "2");
    store::SdbSetNodeHealths({{kKey, {true, "t1", ""}}, {kKey + "2", {false, "t2", "e"}}});
    store::SdbDeleteNode(kKey);
    auto stored = store::SdbGetNodeHealthMap();
    EXPECT_EQ(stored.count(kKey), 0u);
    EXPECT_EQ(stored.count(kKey + "2"), 1u);
    EXPECT_EQ(OpenRaw()->Get("k1NodeHealth", kKey).Value, "");
}

TEST_F(StoreTest, HealthEntriesThatDoNotDecodeAreLeftOut) {
    StoreNode(kKey);
    StoreNode(kKey + "2");
    store::SdbSetNodeHealths({{kKey + "2", {true, "t", ""}}});
    auto raw = OpenRaw();
    // Three ways to fail: no JSON at all, a field of the wrong type, and an array in place of an
    // object. None may hide the good entry of the other node.
    for (const char* bad : {"not json", R"({"Reachable":"yes"})", "[1]"}) {
        ASSERT_EQ(raw->Set("k1NodeHealth", kKey, bad), "");
        auto stored = store::SdbGetNodeHealthMap();
        EXPECT_EQ(stored.count(kKey), 0u) << bad;
        EXPECT_EQ(stored.count(kKey + "2"), 1u) << bad;
    }
}

TEST_F(StoreTest, ManyRecordsWrittenAtOnceAreStoredAsOneByOne) {
    std::vector<NodeModel> nodes;
    for (int i = 0; i < 3; ++i) {
        NodeModel n;
        n.ManagerKey = kKey + std::to_string(i);
        // The middle node has no name, so the store must give it one from UserServerIndex.
        n.NodeName = i == 1 ? "" : "named " + std::to_string(i);
        n.Active = i % 2 == 0;
        nodes.push_back(n);
    }
    ASSERT_EQ(store::SdbSetServers(nodes), "");
    auto batch = OpenRaw();
    std::vector<std::string> written;
    for (const NodeModel& n : nodes)
        written.push_back(batch->Get("k1ServerRecord", n.ManagerKey).Value);
    EXPECT_EQ(store::SdbGetNodeByKey(kKey + "1").Node.NodeName, "Provider node 1");

    for (const NodeModel& n : nodes)
        store::SdbDeleteNode(n.ManagerKey);
    // Naming the middle node used up number 1. Without this reset the second pass would name it
    // "Provider node 2" and the stored texts would differ.
    ASSERT_EQ(store::ServerSetUserDefault("UserServerIndex", "1"), "");
    for (size_t i = 0; i < nodes.size(); ++i) {
        ASSERT_EQ(store::SdbSetServer(nodes[i]), "");
        EXPECT_EQ(OpenRaw()->Get("k1ServerRecord", nodes[i].ManagerKey).Value, written[i]);
    }
}
