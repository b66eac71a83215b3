/*
 * Tests the plain content of a backup and the plan for merging it into a store, using values in
 * memory only. The content is a four-byte node count followed by one length-prefixed JSON record
 * per node; the helpers build such frames by hand, so that broken ones can be fed to the decoder.
 * The merge tests give PlanMerge the stored keys, names and selection, and compare the nodes it
 * would add, in order.
 */
#include "backup/backupContent.h"

#include <gtest/gtest.h>

#include "backup/mergePlan.h"

namespace {

using store::NodeModel;

// The fields not set here keep their defaults, so nodes built alike compare equal.
NodeModel Node(std::string key, std::string name, bool selected = false) {
    NodeModel n;
    n.ManagerKey = std::move(key);
    n.NodeName = std::move(name);
    n.IsSelected = selected;
    return n;
}

// Lowest byte first: U32(3) gives 03 00 00 00. The braces build the string from four chars, so
// zero bytes are kept and do not end it.
std::string U32(uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// One record's frame: its length, then its bytes.
std::string Record(std::string_view json) {
    return U32(uint32_t(json.size())) + std::string(json);
}

}  // namespace

TEST(BackupContent, ReadsBackWhatItWrote) {
    NodeModel full{"vmnm://?ip=1.2.3.4&k=x",
                   "key",
                   "名前 🚀",
                   "1.2.3.4",
                   true,
                   true,
                   "2020-03-14 18:05 (UTC+08:00)",
                   "2020-03-14 18:00 (UTC+08:00)",
                   true};
    // The second node leaves most fields at their defaults, so those have to survive the trip too.
    const std::vector<NodeModel> nodes = {full, Node("k2", "n2")};
    backup::DecodedContent got = backup::DecodeContent(backup::EncodeContent(nodes));
    EXPECT_EQ(got.Err, "");
    EXPECT_EQ(got.Nodes, nodes);
    EXPECT_EQ(backup::DecodeContent(backup::EncodeContent({})).Nodes.size(), 0u);
}

TEST(BackupContent, RefusesFramesThatDoNotAddUpAndNodesWithoutKeyOrName) {
    // 33 bytes, so Record(one) has 37. The row that is cut short keeps 33 of them: the length
    // still says 33, but only 29 bytes of JSON follow.
    const std::string one = R"({"ManagerKey":"k","NodeName":"n"})";
    const struct {
        const char* what;
        std::string content;
        std::string err;
    } cases[] = {
        {"nothing", "", "no node count"},
        {"a count without nodes", U32(3), "more nodes than bytes"},
        {"a record cut short", U32(1) + Record(one).substr(0, one.size()),
         "a record runs past the end"},
        {"bytes after the end", U32(1) + Record(one) + "x", "bytes after the last node"},
        {"not JSON", U32(1) + Record("{{{"), "a node record does not decode"},
        {"not an object", U32(1) + Record("[1]"), "a node record does not decode"},
        {"no server key", U32(1) + Record(R"({"NodeName":"n"})"), "a node has no server key"},
        {"empty server key", U32(1) + Record(R"({"ManagerKey":"","NodeName":"n"})"),
         "a node has no server key"},
        {"no name", U32(1) + Record(R"({"ManagerKey":"k"})"), "a node has no name"},
        {"a second record missing", U32(2) + Record(one) + U32(0), "a node record does not decode"},
    };
    for (const auto& c : cases) {
        backup::DecodedContent got = backup::DecodeContent(c.content);
        EXPECT_EQ(got.Err, c.err) << c.what;
        // No partial result: the row with an empty second record has a good first one, and even
        // that is not handed out.
        EXPECT_TRUE(got.Nodes.empty()) << c.what;
    }
}

TEST(MergePlan, SkipsStoredKeysNamesTheRestFreelyAndKeepsOneSelection) {
    backup::StoredNodes stored;
    // "broken" has a key but no name in the list below: a stored record that does not decode still
    // blocks its key.
    stored.Keys = {"k1", "k2", "broken"};
    stored.Names = {"Home", "Home (2)", "Office"};
    stored.AnySelected = false;
    const std::vector<NodeModel> incoming = {
        Node("k1", "Home"),          // stored: skipped
        Node("k3", "Home", true),    // Home and Home (2) are taken
        Node("k4", "Home", true),    // a second selection is dropped
        Node("k3", "Other"),         // repeated within the backup: skipped
        Node("broken", "Anything"),  // a stored record that does not decode
        Node("k5", "Office"),        //
        Node("k6", "Office (2)"),    // taken by the node before
        Node("k7", "Fresh"),         //
    };
    backup::MergePlan plan = backup::PlanMerge(stored, incoming);
    // k1, the second k3 and broken; the other five of the eight are added.
    EXPECT_EQ(plan.Skipped, 3);
    // Each name given out counts as taken for the nodes after it. k3 gets Home (3), so k4 gets
    // Home (4); k5 takes Office (2), so the node that really had that name gets a suffix of its
    // own. The first selected node keeps its mark, as nothing stored is selected.
    const std::vector<NodeModel> want = {Node("k3", "Home (3)", true), Node("k4", "Home (4)"),
                                         Node("k5", "Office (2)"), Node("k6", "Office (2) (2)"),
                                         Node("k7", "Fresh")};
    EXPECT_EQ(plan.ToAdd, want);

    // With a selection already in the store, even the first incoming one loses its mark.
    stored.AnySelected = true;
    plan = backup::PlanMerge(stored, {Node("k9", "Nine", true)});
    EXPECT_FALSE(plan.ToAdd.at(0).IsSelected);
}
