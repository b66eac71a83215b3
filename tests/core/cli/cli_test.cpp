// The command-line client run as its own process, end to end against
// watchdog simulators on loopback, with its own temporary home.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cliFixture.h"
#include "core/exports/simNode.h"
#include "core/watchdog/loopback.h"
#include "velmora_settings.h"

namespace {

// Drives the client through whole command sequences and checks each step from both sides: the exit
// status and text of the process, and the state of the simulator it talked to. Each command is a
// new process, so what ListJson reports has come through the files under home_ and not from
// memory. Tests on the plain fixture start with an empty home, while those on SilentServer start
// with one refreshed node whose server has since stopped answering. Statuses follow one scheme: 0
// for done, 1 for refused, 2 for a network failure.
TEST_F(Cli, AddListRefreshSwitchResetAndRemove) {
    auto sim = StartSimOnRandomLoopback();
    ASSERT_TRUE(sim);
    const std::string serverKey = sim->ServerKeyText();

    CliRun added = Velmora({"add", serverKey, "--name", "东京 🗼"});
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_NE(added.out.find("东京 🗼"), std::string::npos) << added.out;
    // Added without --public, the node has to leave the server private, which gives the later
    // switch to public something to change.
    EXPECT_FALSE(sim->IsPublic());

    CliRun table = Velmora({"list"});
    EXPECT_EQ(table.status, 0);
    EXPECT_NE(table.out.find("*  东京 🗼"), std::string::npos) << table.out;
    EXPECT_EQ(table.out.find(sim->PskString()), std::string::npos) << "server key shown";
    nlohmann::json nodes = ListJson();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]["ManagerKey"], serverKey);
    EXPECT_EQ(nodes[0]["NodeKey"], sim->ConnectKey());
    EXPECT_EQ(nodes[0]["Public"], false);
    EXPECT_EQ(nodes[0]["IsSelected"], true);
    // Server keys are secrets, so the JSON leaves them out unless --server-keys is given; ListJson
    // passes that option, which is why it sees ManagerKey above.
    EXPECT_FALSE(nlohmann::json::parse(Velmora({"list", "--json"}).out)[0].contains("ManagerKey"));

    // By name and by server key alike.
    CliRun refreshed = Velmora({"refresh", "东京 🗼"});
    EXPECT_EQ(refreshed.status, 0) << refreshed.err;
    EXPECT_NE(refreshed.out.find("Status: Active"), std::string::npos) << refreshed.out;
    EXPECT_EQ(ListJson()[0]["Active"], true);

    CliRun toPublic = Velmora({"public", serverKey, "--yes"});
    EXPECT_EQ(toPublic.status, 0) << toPublic.err;
    EXPECT_EQ(toPublic.out, "Changed to public key\n");
    EXPECT_TRUE(sim->IsPublic());
    EXPECT_EQ(ListJson()[0]["Public"], true);

    CliRun toPrivate = Velmora({"private", "东京 🗼", "--yes"});
    EXPECT_EQ(toPrivate.status, 0) << toPrivate.err;
    EXPECT_FALSE(sim->IsPublic());
    // The stored key must follow the server through both switches, or the client would go on
    // handing out a key the server no longer uses.
    EXPECT_EQ(ListJson()[0]["NodeKey"], sim->ConnectKey());

    // Copied before the reset, because afterwards the simulator reports only its new key.
    const std::string keyBefore = sim->ConnectKey();
    CliRun reset = Velmora({"reset-key", "东京 🗼", "--yes"});
    EXPECT_EQ(reset.status, 0) << reset.err;
    EXPECT_NE(sim->ConnectKey(), keyBefore);
    EXPECT_EQ(reset.out, "Reset successfully\nVelmora Key: " + sim->ConnectKey() + "\n");

    CliRun shared = Velmora({"share", "东京 🗼"});
    EXPECT_EQ(shared.status, 0);
    EXPECT_TRUE(shared.out.starts_with("Velmora Key: " + sim->ConnectKey() +
                                       "\nHey, I created a VPN server. Yep. That\u2019s right."))
        << shared.out;
    EXPECT_TRUE(shared.out.ends_with("server.\nhttps://velmora.example/?n=yr8mtzfwee.Download\n") ||
                shared.out.find("?n=yr8mtzfwee.Download\n") != std::string::npos)
        << shared.out;

    // Without --yes the answer decides; no answer keeps the node.
    CliRun kept = Velmora({"remove", "东京 🗼"}, "n\n");
    // Declining counts as a refusal, so the status is 1, and neither the server nor the stored
    // list may have been touched.
    EXPECT_EQ(kept.status, 1);
    EXPECT_FALSE(sim->UninstallRequested());
    EXPECT_EQ(ListJson().size(), 1u);

    CliRun removed = Velmora({"remove", "东京 🗼"}, "yes\n");
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_NE(removed.out.find("Remove successfully"), std::string::npos);
    // A plain remove also asks the server to uninstall itself, unlike the --local-only form in the
    // next test.
    EXPECT_TRUE(sim->UninstallRequested());
    EXPECT_TRUE(ListJson().empty());
}

TEST_F(Cli, RefusalsExitWithOneAndTheCoreText) {
    auto sim = StartSimOnRandomLoopback();
    auto other = StartSimOnRandomLoopback();
    ASSERT_TRUE(sim && other);
    ASSERT_EQ(Velmora({"add", sim->ServerKeyText(), "--name", "one"}).status, 0);
    ASSERT_EQ(Velmora({"add", other->ServerKeyText()}).status, 0);
    // Lists the nodes afresh on every call, so it shows the state after the last command. An
    // unknown name gives a null value, which fails is_object and compares unequal to true when
    // indexed.
    auto named = [&](const std::string& name) {
        for (const auto& node : ListJson())
            if (node["NodeName"] == name) return node;
        return nlohmann::json();
    };
    ASSERT_TRUE(named("one").is_object());
    // The second server was added without --name, so the client had to make up this name.
    EXPECT_TRUE(named("Provider node 1").is_object());

    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"rename", "one", ""}, "Please enter a name easy for you to manage.\n"},
        {{"rename", "one", "one"}, "This name already existed.\n"},
        {{"select", "nobody"}, "No node is named \"nobody\".\n"},
        {{"select", "vmnm://?ip=127.0.0.9&k=secret"}, "No node has that server key.\n"},
        {{"add", sim->ServerKeyText()},
         "This server is already used. Please add a new provider node.\n"},
        {{"list", "--bogus"}, "velmora list: unknown option --bogus\n"},
    };
    // Standard error is compared whole, so an extra line or a missing newline fails too. No case
    // may change the store, since the steps below still count on exactly two nodes.
    for (const Case& c : cases) {
        CliRun run = Velmora(c.args);
        EXPECT_EQ(run.status, 1) << c.args[0];
        EXPECT_EQ(run.err, c.err) << c.args[0];
    }

    EXPECT_EQ(Velmora({"select", "one"}).status, 0);
    EXPECT_EQ(named("one")["IsSelected"], true);

    // Only this computer forgets the node; its server is not contacted.
    CliRun local = Velmora({"remove", "one", "--yes", "--local-only"});
    EXPECT_EQ(local.status, 0) << local.err;
    EXPECT_FALSE(sim->UninstallRequested());
    // Two nodes less the one removed leaves 1, which also shows that the refused second add stored
    // nothing.
    EXPECT_EQ(ListJson().size(), 1u);
}

TEST_F(Cli, AServerKeyCopiedWithBlanksIsOneServerWithItsPlainKey) {
    auto sim = StartSimOnRandomLoopback();
    ASSERT_TRUE(sim);
    const std::string serverKey = sim->ServerKeyText();
    CliRun added = Velmora({"add", "  " + serverKey + "\n", "--name", "copied"});
    ASSERT_EQ(added.status, 0) << added.err;
    // The blanks are gone from what is stored, not just ignored when the key is read; the
    // comparison with the plain key below depends on that.
    EXPECT_EQ(ListJson()[0]["ManagerKey"], serverKey);

    CliRun again = Velmora({"add", serverKey});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "This server is already used. Please add a new provider node.\n");
    // Looking a node up by key has to drop blanks as well, here a tab in front and a Windows line
    // end behind.
    CliRun byKey = Velmora({"select", "\t" + serverKey + "\r\n"});
    EXPECT_EQ(byKey.status, 0) << byKey.err;
    EXPECT_EQ(ListJson().size(), 1u);
}

// A node "silent", refreshed once while its server answered, whose server now takes each
// request and never answers.
class SilentServer : public Cli {
  protected:
    // The order matters: add and refresh need an answering server, and stored must be taken before
    // the server falls silent. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        sim = StartSimOnRandomLoopback();
        ASSERT_TRUE(sim);
        ASSERT_EQ(Velmora({"add", sim->ServerKeyText(), "--name", "silent"}).status, 0);
        ASSERT_EQ(Velmora({"refresh", "silent"}).status, 0);
        stored = ListJson();
        ASSERT_EQ(stored[0]["Active"], true);
        sim->SetMisbehaviour(watchdogSim::Misbehaviour::NoAnswer);
        // Forgets the requests made by the set-up, so that the first one seen afterwards belongs
        // to the test's own command. The Ctrl-C test waits for exactly that.
        sim->ClearRequests();
    }

    // The records as listed, without the outcome of the last check.
    static nlohmann::json WithoutHealth(nlohmann::json list) {
        // The list was passed by value, so the caller's copy keeps its health fields; erasing a
        // key that an item lacks does nothing.
        for (auto& item : list)
            for (const char* key : {"Reachable", "CheckedAt", "Error"})
                item.erase(key);
        return list;
    }

    std::unique_ptr<watchdogSim::WatchdogSimulator> sim;
    nlohmann::json stored;  // the nodes as listed before the server fell silent
};

TEST_F(SilentServer, RefreshIsANetworkFailureThatChangesNothingStored) {
    // Bounded by the watchdog call's time-out, shortened from 30 s for the test.
    CliRun refreshed = Velmora({"refresh", "silent"}, "", {"VELMORA_TEST_CALL_TIMEOUT_MS=1000"});
    EXPECT_EQ(refreshed.status, 2) << refreshed.err;
    // As the window's status row shows it; the text has no blank in front.
    EXPECT_EQ(refreshed.out, "Status: Inactive\n");
    EXPECT_NE(refreshed.err.find("i/o timeout"), std::string::npos) << refreshed.err;
    EXPECT_NE(refreshed.err.front(), ' ') << refreshed.err;
    // A network failure says nothing about the node: the store, and so "list" and the
    // window when it opens the node, keep the last refresh that reached it; only the
    // node's health says that it did not answer.
    nlohmann::json listed = ListJson();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["Reachable"], false);
    EXPECT_NE(listed[0]["Error"].get<std::string>().find("i/o timeout"), std::string::npos);
    // Health is left out on both sides because Reachable went from true to false. Active is still
    // compared, so it must remain true in the store although the command has just printed
    // Inactive.
    EXPECT_EQ(WithoutHealth(listed), WithoutHealth(stored));
    // Shows that the false above is a change made by this refresh and not a value left from the
    // set-up.
    EXPECT_EQ(stored[0]["Reachable"], true);
}

TEST_F(Cli, AServerWhosePortCannotBeReachedIsANetworkFailureWithAHintNotACode) {
    loopback::FilteredPort filtered;
    // Without an address the key text below would name no server, and the add would fail for
    // another reason.
    ASSERT_FALSE(filtered.Ip().empty());
    // Bounded by the watchdog call's and the port test's time-outs, shortened for the test.
    CliRun added = Velmora({"add", "vmnm://?ip=" + filtered.Ip() + "&k=some-key"}, "",
                           {"VELMORA_TEST_CALL_TIMEOUT_MS=1000"});
    EXPECT_EQ(added.status, 2);
    // The whole text is compared, so an error code printed next to the hint would fail the test.
    EXPECT_EQ(added.err,
              "Network error. Please check if your WLAN/Cellular is working.\n"
              "Port 9080 of the server cannot be reached: if the server has a firewall, open TCP "
              "port 9080 there.\n");
    // An add that never reached the server must not leave a half-made node behind.
    EXPECT_EQ(Velmora({"list", "--names"}).out, "");
}

TEST_F(SilentServer, CtrlCDuringRefreshEndsVelmoraAtOnceAndChangesNothing) {
    // Started directly because Velmora() returns only once the process has ended, and the signal
    // must arrive while it runs. The call time-out is not shortened here, so an exit within the
    // second allowed below cannot come from the time-out.
    SpawnedProgram refresh(Argv({"refresh", "silent"}), Env(), home_.path());
    ASSERT_TRUE(refresh.Started());
    // Waits up to 1000 times 10 ms, about 10 s, for the request to arrive; a signal sent earlier
    // might hit the client before it had begun the call.
    for (int i = 0; i < 1000 && sim->Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(sim->Requests().empty()) << "the refresh never reached the server";
    ASSERT_EQ(::kill(refresh.Pid(), SIGINT), 0);
    std::optional<int> status = refresh.WaitFor(std::chrono::seconds(1));
    ASSERT_TRUE(status) << "still running 1 s after Ctrl-C";
    // SIGINT is 2, so this is 130, the number childExit.h also gives for a child killed by that
    // signal.
    EXPECT_EQ(*status, 128 + SIGINT);
    // Health is compared as well here: unlike a time-out, an interrupted refresh must not even
    // record a failed check.
    EXPECT_EQ(ListJson(), stored);
}

TEST_F(Cli, HelpVersionAndInformationCommands) {
    for (const char* command :
         {"list", "add", "select", "rename", "refresh", "reset-key", "public", "private", "remove",
          "share", "install-command", "links", "check-update", "status", "check-interval"}) {
        CliRun help = Velmora({command, "--help"});
        EXPECT_EQ(help.status, 0) << command;
        EXPECT_TRUE(help.out.starts_with(std::string("usage: velmora ") + command)) << command;
    }
    CliRun overview = Velmora({"--help"});
    EXPECT_EQ(overview.status, 0);
    EXPECT_NE(overview.out.find("check-update"), std::string::npos);
    EXPECT_EQ(Velmora({"frobnicate"}).status, 1);

    CliRun version = Velmora({"--version"});
    EXPECT_EQ(version.status, 0);
    // The literals are joined at compile time, so both macros have to be string literals.
    EXPECT_EQ(version.out, "velmora " VELMORA_APP_VERSION "_" VELMORA_COMMIT_ID "\n");

    CliRun install = Velmora({"install-command"});
    EXPECT_EQ(install.status, 0);
    EXPECT_TRUE(install.out.ends_with("/tmp/vmVpnServer installAll\n")) << install.out;

    CliRun links = Velmora({"links"});
    EXPECT_EQ(links.status, 0);
    EXPECT_NE(links.out.find("Download:        https://"), std::string::npos) << links.out;

    // This test adds no node. An empty store is no error, and the JSON form still prints an array,
    // so a script can parse it without a special case.
    CliRun empty = Velmora({"list"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(Velmora({"list", "--json"}).out, "[]\n");
}

}  // namespace
