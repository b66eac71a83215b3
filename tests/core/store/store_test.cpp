/*
 * These tests cover the node records and user settings kept in the store's SQLite file. Most cases
 * write and read through the store's own functions. A second raw connection, or the sqlite3 tool,
 * comes in where exact stored bytes matter or where a record is needed that the store itself would
 * not write. The fixture moves the data folder and resets the store around each case, so lists and
 * the name counter start empty. The last case checks time text and needs no store.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "store/store.h"
#include "store/timeText.h"
#include "storeFixture.h"
#include "zumLog/zumLog.h"

using store::NodeModel;

namespace {

// The key is derived from the ip alone, so different ips give different records and the ip's text
// decides their place in the list. Public, Active and IsSelected keep their defaults.
NodeModel Node(const std::string& ip, const std::string& name = "") {
    NodeModel n;
    n.ManagerKey = "vmnm://?ip=" + ip + "&k=psk-" + ip;
    n.NodeKey = "key-" + ip;
    n.NodeName = name;
    n.NodeIp = ip;
    n.UpdateTime = "2020-03-14 18:05 (UTC+08:00)";
    n.CreateTime = "2020-03-14 18:04 (UTC+08:00)";
    return n;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the content.
std::vector<std::string> Names(const std::vector<NodeModel>& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes)
        out.push_back(n.NodeName);
    return out;
}

}  // namespace

TEST_F(StoreTest, UnnamedNodesGetCountedDefaultNamesAndTypedNamesUseNoNumber) {
    EXPECT_TRUE(store::SdbGetNodeList().empty());
    ASSERT_EQ(store::SdbSetServer(Node("1.1.1.1")), "");
    ASSERT_EQ(store::SdbSetServer(Node("2.2.2.2", "mine")), "");
    // The first unnamed node took number 1 and the named one took none, so this one gets 2. The
    // counter holds the next free number, hence "3" at the end.
    ASSERT_EQ(store::SdbSetServer(Node("3.3.3.3")), "");
    EXPECT_EQ(Names(store::SdbGetNodeList()),
              (std::vector<std::string>{"Provider node 2", "mine", "Provider node 1"}));
    EXPECT_EQ(store::ServerGetUserDefault("UserServerIndex").Value, "3");
}

// The stored text goes into the name unchanged, while the next value is that text read as a number
// plus one. So "-3" gives "-2", and "x7", which is no number, counts as 0 and gives "1". An empty
// counter starts at 1.
TEST_F(StoreTest, DefaultNameContinuesFromTheStoredCounter) {
    struct Case {
        std::string stored;
        std::string name;
        std::string next;
    };
    for (const Case& c : std::vector<Case>{{"7", "Provider node 7", "8"},
                                           {"", "Provider node 1", "2"},
                                           {"x7", "Provider node x7", "1"},
                                           {"-3", "Provider node -3", "-2"}}) {
        ASSERT_EQ(store::ServerSetUserDefault("UserServerIndex", c.stored), "");
        EXPECT_EQ(store::SdbGetDefaultServerName(), c.name) << c.stored;
        EXPECT_EQ(store::ServerGetUserDefault("UserServerIndex").Value, c.next) << c.stored;
    }
}

// Keys are compared as text, not as addresses. They share the prefix up to the ip, so '9' beats
// '1' at the first digit, and "192" beats "10." at the second because '9' is above '0'.
TEST_F(StoreTest, ListIsOrderedByKeyBytesDescending) {
    for (const char* ip : {"10.0.0.1", "9.9.9.9", "192.168.1.1"}) {
        ASSERT_EQ(store::SdbSetServer(Node(ip, ip)), "");
    }
    EXPECT_EQ(Names(store::SdbGetNodeList()),
              (std::vector<std::string>{"9.9.9.9", "192.168.1.1", "10.0.0.1"}));
}

TEST_F(StoreTest, RecordIsStoredAsExactJsonUnderItsExactKeyBytes) {
    NodeModel n = Node("1.2.3.4", "a <b> & \"c\"");
    n.Public = true;
    ASSERT_EQ(store::SdbSetServer(n), "");
    NodeModel spaced = n;
    // One trailing space makes a different key. If keys were trimmed, this write would replace the
    // first record and the list below would hold one node instead of two.
    spaced.ManagerKey += " ";
    spaced.NodeName = "spaced";
    ASSERT_EQ(store::SdbSetServer(spaced), "");

    auto raw = OpenRaw();
    EXPECT_EQ(
        raw->Get("k1ServerRecord", n.ManagerKey).Value,
        "{\"ManagerKey\":\"vmnm://?ip=1.2.3.4\\u0026k=psk-1.2.3.4\",\"NodeKey\":\"key-1.2.3.4\","
        "\"NodeName\":\"a \\u003cb\\u003e \\u0026 \\\"c\\\"\",\"NodeIp\":\"1.2.3.4\","
        "\"Public\":true,\"Active\":false,\"UpdateTime\":\"2020-03-14 18:05 (UTC+08:00)\","
        "\"CreateTime\":\"2020-03-14 18:04 (UTC+08:00)\",\"IsSelected\":false}");
    EXPECT_EQ(store::SdbGetNodeByKey(n.ManagerKey).Node, n);
    EXPECT_EQ(store::SdbGetNodeByKey(spaced.ManagerKey).Node.NodeName, "spaced");
    EXPECT_EQ(store::SdbGetNodeList().size(), 2u);
}

TEST_F(StoreTest, TheSqliteCommandLineToolReadsTheFile) {
    if (::access("/usr/bin/sqlite3", X_OK) != 0) GTEST_SKIP() << "no sqlite3 tool";
    ASSERT_EQ(store::SdbSetServer(Node("1.2.3.4", "cli")), "");
    // The table of k1ServerRecord is "zum_" + its hex form.
    std::string cmd = "/usr/bin/sqlite3 '" + dbPath +
                      "' \"SELECT CAST(v AS TEXT) FROM zum_6b315365727665725265636f7264\" 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    // fread does not terminate the buffer, so the count it returns decides how much is appended. A
    // count of 0 ends the loop.
    while (size_t n = std::fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    // pclose waits for the tool and returns its exit status. Its error text is in out too, because
    // the command sends stderr to stdout.
    EXPECT_EQ(::pclose(p), 0) << out;
    EXPECT_NE(out.find("\"NodeName\":\"cli\""), std::string::npos) << out;
}

TEST_F(StoreTest, ReadingIgnoresUnknownKeysMatchesAnyCaseAndLeavesMissingOnesEmpty) {
    auto raw = OpenRaw();
    ASSERT_EQ(raw->Set("k1ServerRecord", "vmnm://?ip=5.5.5.5&k=x",
                       "{\"managerkey\":\"vmnm://?ip=5.5.5.5&k=x\",\"NODENAME\":\"n\","
                       "\"public\":true,\"Extra\":[1,2]}"),
              "");
    auto got = store::SdbGetNodeByKey("vmnm://?ip=5.5.5.5&k=x");
    ASSERT_EQ(got.Err, "");
    // The fields absent from the JSON stay as a new NodeModel has them, and whole-record equality
    // checks that nothing else was filled in.
    NodeModel want;
    want.ManagerKey = "vmnm://?ip=5.5.5.5&k=x";
    want.NodeName = "n";
    want.Public = true;
    EXPECT_EQ(got.Node, want);
}

TEST_F(StoreTest, MissingAndUndecodableRecordsAreErrorsWithAnEmptyRecord) {
    auto missing = store::SdbGetNodeByKey("vmnm://?ip=6.6.6.6&k=x");
    EXPECT_NE(missing.Err, "");
    EXPECT_EQ(missing.Node, NodeModel{});

    auto raw = OpenRaw();
    // The closing brace is absent, so decoding fails after NodeName has been seen. The result must
    // still equal an empty record, not a half-filled one.
    ASSERT_EQ(raw->Set("k1ServerRecord", "bad", "{\"NodeName\":\"secret-ish\""), "");
    auto bad = store::SdbGetNodeByKey("bad");
    EXPECT_NE(bad.Err, "");
    EXPECT_EQ(bad.Node, NodeModel{});
}

TEST_F(StoreTest, ListSkipsUndecodableRecordsAndLogsWithoutTheirContent) {
    ASSERT_EQ(store::SdbSetServer(Node("1.1.1.1", "good")), "");
    auto raw = OpenRaw();
    // The key carries "psk-leak" and the value carries "NodeKey", so the checks on the log line
    // notice either of them being printed.
    ASSERT_EQ(raw->Set("k1ServerRecord", "vmnm://?ip=2.2.2.2&k=psk-leak", "{\"NodeKey\":1"), "");
    std::vector<std::string> lines;
    zumLog::SetSinkForTest([&](std::string_view line) { lines.emplace_back(line); });
    auto nodes = store::SdbGetNodeList();
    // The sink holds a reference to the local lines, so it is removed before any ASSERT can leave
    // the test early.
    zumLog::SetSinkForTest(nullptr);
    EXPECT_EQ(Names(nodes), (std::vector<std::string>{"good"}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find("psk-leak"), std::string::npos);
    EXPECT_EQ(lines[0].find("NodeKey"), std::string::npos);
}

TEST_F(StoreTest, ScanHandsTheListsNodesOneByOneWithNothingLeftFromThePreviousOne) {
    // Keys descending: a full node, a non-canonical one missing most fields
    // (decoded over the full one), an undecodable one, a full one again.
    NodeModel full = Node("9.9.9.9", "full");
    // All flags are set so that the next, partial record would show any value carried over from
    // this one.
    full.Public = full.Active = full.IsSelected = true;
    ASSERT_EQ(store::SdbSetServer(full), "");
    auto raw = OpenRaw();
    ASSERT_EQ(raw->Set("k1ServerRecord", "vmnm://?ip=8.8.8.8&k=x", "{\"nodename\":\"partial\"}"),
              "");
    ASSERT_EQ(raw->Set("k1ServerRecord", "vmnm://?ip=7.7.7.7&k=psk-leak", "{\"NodeKey\":1"), "");
    ASSERT_EQ(store::SdbSetServer(Node("6.6.6.6", "plain")), "");

    std::vector<std::string> lines;
    zumLog::SetSinkForTest([&](std::string_view line) { lines.emplace_back(line); });
    std::vector<NodeModel> scanned;
    bool ok = store::SdbScanNodeList([&](const NodeModel& n) { scanned.push_back(n); });
    zumLog::SetSinkForTest(nullptr);

    EXPECT_TRUE(ok);
    // This second read meets the broken record again and would log again. The sink is already
    // removed, so lines still holds just the one entry from the scan.
    EXPECT_EQ(scanned, store::SdbGetNodeList());
    EXPECT_EQ(Names(scanned), (std::vector<std::string>{"full", "partial", "plain"}));
    NodeModel partial;
    partial.NodeName = "partial";
    // ManagerKey is empty here as well: it comes from the record's JSON and is not filled in from
    // the database key.
    EXPECT_EQ(scanned.at(1), partial);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find("psk-leak"), std::string::npos);
}

TEST_F(StoreTest, FieldUpdatesChangeOnlyTheirFieldAndSkipMissingRecords) {
    NodeModel n = Node("1.1.1.1", "n");
    ASSERT_EQ(store::SdbSetServer(n), "");
    store::SdbUpdateTime(n.ManagerKey, "2021-01-01 00:00 (UTC+08:00)");
    store::SdbUpdateStatus(n.ManagerKey, true);
    store::SdbUpdateConnetKey(n.ManagerKey, "new-key");
    store::SdbUpdatePublicStatus(n.ManagerKey, true);
    NodeModel want = n;
    want.UpdateTime = "2021-01-01 00:00 (UTC+08:00)";
    want.Active = true;
    want.NodeKey = "new-key";
    want.Public = true;
    EXPECT_EQ(store::SdbGetNodeByKey(n.ManagerKey).Node, want);

    // Updating a key that has no record must not create one. The counter check at the end also
    // shows that no default name was handed out along the way.
    const std::string gone = "vmnm://?ip=7.7.7.7&k=gone";
    store::SdbUpdateTime(gone, "x");
    store::SdbUpdateStatus(gone, true);
    store::SdbUpdateConnetKey(gone, "x");
    store::SdbUpdatePublicStatus(gone, true);
    EXPECT_EQ(store::SdbGetNodeList().size(), 1u);
    EXPECT_EQ(store::ServerGetUserDefault("UserServerIndex").Value, "");
}

TEST_F(StoreTest, DeletingRemovesTheRecordAndAMissingKeyChangesNothing) {
    NodeModel n = Node("1.1.1.1", "n");
    ASSERT_EQ(store::SdbSetServer(n), "");
    // A node exists while the unknown key is deleted, so removing the wrong record would show in
    // the size.
    store::SdbDeleteNode("vmnm://?ip=9.9.9.9&k=never");
    EXPECT_EQ(store::SdbGetNodeList().size(), 1u);
    store::SdbDeleteNode(n.ManagerKey);
    EXPECT_TRUE(store::SdbGetNodeList().empty());
}

TEST_F(StoreTest, SettingsTreatAStoredEmptyValueAsAbsent) {
    EXPECT_EQ(store::ServerGetUserDefault("UserAutoUpdatekey").Value, "");
    ASSERT_EQ(store::ServerSetUserDefault("UserAutoUpdatekey", "1"), "");
    EXPECT_EQ(store::ServerGetUserDefault("UserAutoUpdatekey").Value, "1");
    ASSERT_EQ(store::ServerSetUserDefault("UserAutoUpdatekey", ""), "");
    // After "1" is overwritten with an empty text, the read looks just like one of a setting never
    // written: empty value and no error.
    auto got = store::ServerGetUserDefault("UserAutoUpdatekey");
    EXPECT_EQ(got.Value, "");
    EXPECT_EQ(got.Err, "");
}

TEST(TimeText, IsInUtc8WhateverTheLocalZone) {
    ::setenv("TZ", "America/New_York", 1);
    ::tzset();
    using namespace std::chrono;
    // The 59 seconds show that the text is cut to the minute, not rounded: 10:05:59 UTC gives
    // 18:05.
    auto at = [](int d, int h, int m) {
        return sys_days{year{2020} / March / d} + hours{h} + minutes{m} + seconds{59};
    };
    EXPECT_EQ(store::FormatTimeText(at(14, 10, 5)), "2020-03-14 18:05 (UTC+08:00)");
    // 20:30 plus eight hours passes midnight, so the date must move on to the 15th with the hour.
    EXPECT_EQ(store::FormatTimeText(at(14, 20, 30)), "2020-03-15 04:30 (UTC+08:00)");
    // The current time cannot be predicted, so only the length of the text is compared.
    EXPECT_EQ(store::GetNowTimeText().size(), std::string("2020-03-14 18:05 (UTC+08:00)").size());
}
