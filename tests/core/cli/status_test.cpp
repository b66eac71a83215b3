// velmora status against several simulators on loopback, some silent, some
// misbehaving, and velmora list showing what the last check kept.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cliFixture.h"
#include "core/exports/simNode.h"

namespace {

using watchdogSim::Misbehaviour;

// Short watchdog time-outs, so that a silent node costs 1 s.
const std::vector<std::string> kShortTimeouts = {"VELMORA_TEST_CALL_TIMEOUT_MS=1000"};

// Each node gets a simulator of its own, so a test can change how one server behaves without
// touching the others.
class Status : public Cli {
  protected:
    // Adds a node named `name` on a simulator of its own, then makes it misbehave.
    void AddNode(const std::string& name, Misbehaviour misbehaviour) {
        auto sim = StartSimOnRandomLoopback();
        ASSERT_TRUE(sim);
        ASSERT_EQ(Velmora({"add", sim->ServerKeyText(), "--name", name}).status, 0);
        // The fault is switched on only after the add has returned 0, so the node is already
        // stored when its server starts to fail.
        sim->SetMisbehaviour(misbehaviour);
        sims[name] = std::move(sim);
    }

    // A template because the lists come in more than one JSON type: the parsed status output is an
    // ordered_json, and ListJson() has its own return type. Two items of one name would leave only
    // the later, so the tests give every node a different name.
    template <class Json>
    std::map<std::string, Json> ByName(const Json& list) {
        std::map<std::string, Json> byName;
        for (const auto& item : list)
            byName[item["NodeName"]] = item;
        return byName;
    }

    // Keyed by node name, the same key ByName uses, so a case's name finds both its simulator and
    // its JSON item.
    std::map<std::string, std::unique_ptr<watchdogSim::WatchdogSimulator>> sims;
};

// Three runs build on each other: a status with the faults on, a list that may only repeat what
// that status kept, and a status with all faults cleared.
TEST_F(Status, EachNodeIsMarkedByItsOwnAnswerAndAnyUnreachableOneGivesStatus2) {
    struct Case {
        const char* name;
        Misbehaviour misbehaviour;
        bool reachable;
        const char* errorPart;  // a part of the error text
    };
    // An empty errorPart is found in any text, so for those failures the only demand on the error
    // is that it isn't empty. The two silent nodes show that one time-out doesn't stand in for the
    // other's answer.
    const Case cases[] = {
        {"answers", Misbehaviour::None, true, ""},
        {"silent", Misbehaviour::NoAnswer, false, "timeout"},
        {"silent too", Misbehaviour::NoAnswer, false, "timeout"},
        {"wrong key", Misbehaviour::WrongKey, false, ""},
        {"error answer", Misbehaviour::ErrorAnswer, false, ""},
        {"cut frame", Misbehaviour::CutFrame, false, ""},
    };
    for (const Case& c : cases)
        AddNode(c.name, c.misbehaviour);

    CliRun status = Velmora({"status", "--json"}, "", kShortTimeouts);
    EXPECT_EQ(status.status, 2) << status.err;
    // ordered_json keeps the keys in the order they were printed, so the comparison of `keys`
    // below also fixes their order. A plain json object would sort them.
    nlohmann::ordered_json list = nlohmann::ordered_json::parse(status.out);
    ASSERT_EQ(list.size(), std::size(cases)) << status.out;
    auto byName = ByName(list);
    for (const Case& c : cases) {
        const nlohmann::ordered_json& item = byName[c.name];
        std::vector<std::string> keys;
        for (auto it = item.begin(); it != item.end(); ++it)
            keys.push_back(it.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"NodeName", "NodeIp", "Reachable", "Active",
                                                  "Public", "CheckedAt", "Error"}));
        EXPECT_EQ(item["Reachable"], c.reachable) << c.name;
        // Ties the item to its own server: the reported address must follow "ip=" in the key of
        // the simulator that was added under this name.
        EXPECT_NE(sims[c.name]->ServerKeyText().find("ip=" + item["NodeIp"].get<std::string>()),
                  std::string::npos)
            << c.name;
        EXPECT_NE(item["CheckedAt"], "") << c.name;
        const std::string error = item["Error"];
        EXPECT_EQ(error.empty(), c.reachable) << c.name << ": " << error;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.name << ": " << error;
        // As a refresh: only a node that answered is active after its check.
        if (c.reachable) {
            // Active is checked only for the node that answered and for the one that answered with
            // an error; for the other failures this test leaves it open.
            EXPECT_EQ(item["Active"], true) << c.name;
        }
        if (std::string(c.name) == "error answer") {
            EXPECT_EQ(item["Active"], false);
        }
    }

    // list shows what the check kept, without asking any server.
    for (auto& [name, sim] : sims) {
        // With the faults gone, a list that asked the servers would see them answer and the old
        // Reachable values would not match. The emptied request logs then catch any call made from
        // here on.
        sim->SetMisbehaviour(Misbehaviour::None);
        sim->ClearRequests();
    }
    auto listed = ByName(ListJson());
    for (const Case& c : cases) {
        EXPECT_EQ(listed[c.name]["Reachable"], c.reachable) << c.name;
        EXPECT_EQ(listed[c.name]["Error"].get<std::string>(),
                  byName[c.name]["Error"].get<std::string>())
            << c.name;
        EXPECT_EQ(listed[c.name]["CheckedAt"].get<std::string>(),
                  byName[c.name]["CheckedAt"].get<std::string>())
            << c.name;
    }
    CliRun table = Velmora({"list"});
    EXPECT_NE(table.out.find("unreachable"), std::string::npos) << table.out;
    // Looked at after both forms of list have run, so one check covers the JSON and the table.
    for (auto& [name, sim] : sims)
        EXPECT_TRUE(sim->Requests().empty()) << name << " was asked by list";

    // Now that every server answers, so does every node.
    CliRun again = Velmora({"status"}, "", kShortTimeouts);
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_EQ(again.out.find("unreachable"), std::string::npos) << again.out;
    // The second status must have replaced the kept results: the five nodes stored as unreachable
    // now read true.
    for (const Case& c : cases)
        EXPECT_EQ(ByName(ListJson())[c.name]["Reachable"], true) << c.name;
}

TEST_F(Status, ATableLineANodeWithTheErrorOnItsLine) {
    AddNode("fine", Misbehaviour::None);
    AddNode("broken", Misbehaviour::ErrorAnswer);
    // The line break inside the error text is the point: printed as it is, it would make four
    // lines of the table instead of three.
    sims["broken"]->SetErrorText("disk full\nline two");
    CliRun status = Velmora({"status"}, "", kShortTimeouts);
    EXPECT_EQ(status.status, 2);
    std::vector<std::string> lines;
    // Cuts the output at each line break, so "a\nb\n" gives "a" and "b". Text after the last break
    // is not collected, which means the last row counts only if it ends with one.
    for (size_t at = 0, end; (end = status.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(status.out.substr(at, end - at));
    ASSERT_EQ(lines.size(), 3u) << status.out;  // a heading and one line a node
    EXPECT_TRUE(lines[0].starts_with("NAME")) << lines[0];
    // Columns are padded to their widest cell: compare with single blanks.
    auto collapsed = [](const std::string& line) {
        // A blank is dropped only when the one before it was kept, so "fine   reachable" becomes
        // "fine reachable". Padding at the end of a line would still leave one blank and fail the
        // ends_with checks.
        std::string out;
        for (char c : line)
            if (c != ' ' || out.empty() || out.back() != ' ') out += c;
        return out;
    };
    // Rows are found by their first word, so their order doesn't matter. A missing row leaves its
    // string empty and fails below.
    std::string fine, broken;
    for (const std::string& line : lines) {
        if (line.starts_with("fine")) fine = collapsed(line);
        if (line.starts_with("broken")) broken = collapsed(line);
    }
    EXPECT_TRUE(fine.ends_with(" reachable Active Private")) << fine;
    EXPECT_TRUE(broken.ends_with(" unreachable Inactive Private disk full line two")) << broken;
}

TEST_F(Status, WithoutNodesNothingIsCheckedAndAllIsWell) {
    CliRun status = Velmora({"status", "--json"});
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_EQ(status.out, "[]\n");
    EXPECT_EQ(Velmora({"status"}).status, 0);
}

// The cases run in order on one stored setting. The refused values "-5", "ten" and "7x" must leave
// the "off" set before them, and the closing "3" shows that a number is still accepted afterwards.
TEST_F(Cli, CheckIntervalIsTenMinutesUntilSetAndOffIsZero) {
    EXPECT_EQ(Velmora({"check-interval"}).out, "10\n");
    struct Case {
        const char* given;
        int status;
        const char* shownAfter;
    };
    for (const Case& c : {Case{"25", 0, "25\n"}, Case{"off", 0, "off\n"}, Case{"0", 0, "off\n"},
                          Case{"-5", 1, "off\n"}, Case{"ten", 1, "off\n"}, Case{"7x", 1, "off\n"},
                          Case{"3", 0, "3\n"}}) {
        CliRun set = Velmora({"check-interval", c.given});
        EXPECT_EQ(set.status, c.status) << c.given << ": " << set.err;
        EXPECT_EQ(Velmora({"check-interval"}).out, c.shownAfter) << c.given;
    }
}

}  // namespace
