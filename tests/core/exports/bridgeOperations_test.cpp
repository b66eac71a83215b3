// Every operation of the table driven through the exported symbols, by way of
// the window-side bridge, against a store in a temporary home and watchdog
// simulators on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "VelmoraBridge.h"
#include "core/update/TestWorld.h"
#include "simNode.h"
#include "support/HttpsTestServer.h"
#include "support/TempDir.h"
#include "velmora_settings.h"
#include "zum/zumZip/ZipBuilder.h"
#include "zumFile/zumFile.h"

namespace {

using watchdogSim::WatchdogSimulator;

// Every test goes through the bridge and then compares up to three views: what the call returned,
// what the store lists and what the simulator itself holds.
class BridgeOperations : public ::testing::Test {
  protected:
    void SetUp() override {
        World();  // temporary home, website on loopback
        vmBridge::CreatDb();
        // Tests of one process share the store; each starts with no nodes.
        for (const auto& node : vmBridge::GetNodeList())
            vmBridge::DeleteNodeByKeyAndAutoSelect(node.ManagerKey);
    }

    // Adds the simulator's node the way the paste step and the add screen do.
    vmBridge::NodeModel AddNode(WatchdogSimulator& sim, const std::string& name,
                                bool isPublic = false) {
        // The checks in this helper are EXPECTs because an ASSERT can only be used in a function
        // that returns nothing.
        vmBridge::GetNodeInfo fetched = vmBridge::GetVmServerConnectKey(sim.ServerKeyText());
        EXPECT_EQ(fetched.ErrInfo, "");
        vmBridge::NodeModel node;
        node.ManagerKey = sim.ServerKeyText();
        node.NodeKey = fetched.NodeKey;
        node.NodeIp = fetched.NodeIp;
        node.NodeName = name;
        node.Public = isPublic;
        vmBridge::AddServerErrorInfo added = vmBridge::AddServer(node);
        EXPECT_EQ(added.ErrContent, "");
        // Returns the node as listed, not the local one, so that tests see what the core filled
        // in: a default name, the creation time and the selection.
        return Stored(node.ManagerKey);
    }

    // Reads the list anew on each call, so it shows the effect of the operation just before it. An
    // unknown key fails the test but still returns an empty node, and the caller goes on.
    static vmBridge::NodeModel Stored(const std::string& serverKey) {
        for (const auto& node : vmBridge::GetNodeList())
            if (node.ManagerKey == serverKey) return node;
        ADD_FAILURE() << "node not stored";
        return {};
    }
};

TEST_F(BridgeOperations, EmptyStoreListsNothingAndSelectsNothing) {
    EXPECT_TRUE(vmBridge::GetNodeList().empty());
    EXPECT_FALSE(vmBridge::GetSelectedNode().has_value());
}

TEST_F(BridgeOperations, PasteAndAddStoreTheNodeAndSelectIt) {
    auto sim = StartSimOnRandomLoopback();
    ASSERT_TRUE(sim);
    // Fetching the key stores nothing: AddNode below fetches it again for the same server and must
    // succeed. Only after the add is the same fetch refused.
    vmBridge::GetNodeInfo fetched = vmBridge::GetVmServerConnectKey(sim->ServerKeyText());
    EXPECT_EQ(fetched.ErrInfo, "");
    EXPECT_FALSE(fetched.networkError);
    EXPECT_EQ(fetched.NodeKey, sim->ConnectKey());

    // An empty name asks the core to choose one, which starts with "Provider node ".
    vmBridge::NodeModel node = AddNode(*sim, "", /*isPublic=*/true);
    EXPECT_TRUE(node.NodeName.starts_with("Provider node ")) << node.NodeName;
    EXPECT_EQ(node.NodeKey, sim->ConnectKey());
    EXPECT_TRUE(node.Public);
    EXPECT_TRUE(sim->IsPublic());
    EXPECT_TRUE(node.IsSelected);
    EXPECT_FALSE(node.CreateTime.empty());
    ASSERT_TRUE(vmBridge::GetSelectedNode().has_value());
    EXPECT_EQ(vmBridge::GetSelectedNode()->ManagerKey, sim->ServerKeyText());

    // The same server again is refused by the paste step and by the add.
    EXPECT_NE(vmBridge::GetVmServerConnectKey(sim->ServerKeyText()).ErrInfo, "");
    // The new name leaves the server key as the only thing in conflict, so the refusal can't come
    // from the name.
    vmBridge::NodeModel again = node;
    again.NodeName = "other";
    vmBridge::AddServerErrorInfo refused = vmBridge::AddServer(again);
    EXPECT_EQ(refused.ErrType, "Toast");
    EXPECT_EQ(refused.ErrContent, "Server already existed.");
}

TEST_F(BridgeOperations, AddRefusesATakenNameAsAlert) {
    auto first = StartSimOnRandomLoopback();
    auto second = StartSimOnRandomLoopback();
    ASSERT_TRUE(first && second);
    AddNode(*first, "home");
    // The second server is new and only its name is taken. The window tells the two refusals apart
    // by ErrType: "Toast" for a known server, "Alert" for a name in use.
    vmBridge::NodeModel node;
    node.ManagerKey = second->ServerKeyText();
    node.NodeKey = second->ConnectKey();
    node.NodeName = "home";
    vmBridge::AddServerErrorInfo refused = vmBridge::AddServer(node);
    EXPECT_EQ(refused.ErrType, "Alert");
    EXPECT_EQ(refused.ErrContent, "This name already existed.");
    EXPECT_EQ(vmBridge::GetNodeList().size(), 1u);
}

TEST_F(BridgeOperations, RenameSelectAndRemoveMoveTheSelection) {
    auto a = StartSimOnRandomLoopback();
    auto b = StartSimOnRandomLoopback();
    ASSERT_TRUE(a && b);
    AddNode(*a, "alpha");
    AddNode(*b, "beta");
    // Each add moves the selection to the new node, so the second one is selected here.
    EXPECT_EQ(vmBridge::GetSelectedNode()->NodeName, "beta");

    // Three outcomes for one node: an empty name and a taken name are refused with a sentence to
    // show, and an empty answer means the rename was done.
    EXPECT_EQ(vmBridge::RenameNode(a->ServerKeyText(), ""),
              "Please enter a name easy for you to manage.");
    EXPECT_EQ(vmBridge::RenameNode(a->ServerKeyText(), "beta"), "This name already existed.");
    EXPECT_EQ(vmBridge::RenameNode(a->ServerKeyText(), "gamma"), "");
    EXPECT_EQ(Stored(a->ServerKeyText()).NodeName, "gamma");
    // A key that isn't in the store must give some message; its wording is left open here and for
    // SelectNode below.
    EXPECT_NE(vmBridge::RenameNode("vmnm://?ip=127.9.9.9&k=none", "x"), "");

    EXPECT_EQ(vmBridge::SelectNode(a->ServerKeyText()), "");
    EXPECT_EQ(vmBridge::GetSelectedNode()->NodeName, "gamma");
    EXPECT_NE(vmBridge::SelectNode("vmnm://?ip=127.9.9.9&k=none"), "");

    // After a removal the first listed node is selected.
    vmBridge::DeleteNodeByKeyAndAutoSelect(a->ServerKeyText());
    ASSERT_EQ(vmBridge::GetNodeList().size(), 1u);
    EXPECT_EQ(vmBridge::GetSelectedNode()->NodeName, "beta");
    // Removing the last node leaves nothing to select, so the selection ends up empty instead of
    // naming a node that is gone.
    vmBridge::DeleteNodeByKeyAndAutoSelect(b->ServerKeyText());
    EXPECT_TRUE(vmBridge::GetNodeList().empty());
    EXPECT_FALSE(vmBridge::GetSelectedNode().has_value());
}

TEST_F(BridgeOperations, WatchdogOperationsReachTheServerAndTheStore) {
    auto sim = StartSimOnRandomLoopback();
    ASSERT_TRUE(sim);
    const std::string key = AddNode(*sim, "node").ManagerKey;

    // Changed on the server behind the core's back, so a true Public below can only have come from
    // the refresh.
    sim->SetPublic(true);
    vmBridge::RefereshInfo refreshed = vmBridge::RefreshVpnServer_NotAllowInMainThread(key);
    EXPECT_TRUE(refreshed.success);
    EXPECT_TRUE(refreshed.status);
    EXPECT_TRUE(refreshed.Public);
    EXPECT_EQ(refreshed.Msg, "");
    EXPECT_FALSE(refreshed.updateTime.empty());
    EXPECT_TRUE(Stored(key).Active);

    // Going private returns the connection key, and the server, the answer and the store must
    // agree on it. Going public returns an empty key instead.
    vmBridge::KeyInfo toPrivate = vmBridge::ChangePermission(key, false);
    EXPECT_EQ(toPrivate.Msg, "");
    EXPECT_FALSE(sim->IsPublic());
    EXPECT_EQ(toPrivate.Nodekey, sim->ConnectKey());
    EXPECT_EQ(Stored(key).NodeKey, sim->ConnectKey());

    vmBridge::KeyInfo toPublic = vmBridge::ChangePermission(key, true);
    EXPECT_EQ(toPublic.Msg, "");
    EXPECT_EQ(toPublic.Nodekey, "");
    EXPECT_TRUE(sim->IsPublic());
    EXPECT_TRUE(Stored(key).Public);

    // Copied before the reset, because afterwards the simulator only knows the new key.
    const std::string oldKey = sim->ConnectKey();
    vmBridge::KeyInfo reset = vmBridge::ResetVpnServerConnectKey(key, true);
    EXPECT_EQ(reset.Msg, "");
    EXPECT_NE(reset.Nodekey, oldKey);
    EXPECT_EQ(reset.Nodekey, sim->ConnectKey());
    EXPECT_EQ(Stored(key).NodeKey, reset.Nodekey);

    // A server that answers with an error is not a network error: success stays true and
    // networkError false, while status turns false and Msg carries the server's text. The stored
    // node is no longer active.
    sim->SetMisbehaviour(watchdogSim::Misbehaviour::ErrorAnswer);
    sim->SetErrorText("disk full");
    vmBridge::RefereshInfo failed = vmBridge::RefreshVpnServer_NotAllowInMainThread(key);
    EXPECT_TRUE(failed.success);
    EXPECT_FALSE(failed.status);
    EXPECT_FALSE(failed.networkError);
    EXPECT_NE(failed.Msg.find("disk full"), std::string::npos) << failed.Msg;
    EXPECT_FALSE(Stored(key).Active);

    // The fault has to be cleared first, or the uninstall would get the error answer too.
    sim->SetMisbehaviour(watchdogSim::Misbehaviour::None);
    vmBridge::KeyInfo uninstalled = vmBridge::UninstallVpnServerAndSelf(key);
    EXPECT_EQ(uninstalled.Msg, "");
    EXPECT_TRUE(sim->UninstallRequested());
    EXPECT_EQ(vmBridge::GetNodeList().size(), 1u);  // the window layer removes it afterwards
}

TEST_F(BridgeOperations, UpdateSettingsAreKept) {
    // Set both ways, so the test holds whatever the setting was before.
    vmBridge::ServerChangeAutoUpdate(true);
    EXPECT_TRUE(vmBridge::ServerNeedAutoUpdate());
    vmBridge::ServerChangeAutoUpdate(false);
    EXPECT_FALSE(vmBridge::ServerNeedAutoUpdate());

    EXPECT_TRUE(vmBridge::NeedUpdateForVersion("7.7.7"));
    // Declining an update covers that one version only: 7.7.7 is no longer offered, while 7.7.8
    // still is.
    vmBridge::DontUpdateForVerion("7.7.7");
    EXPECT_FALSE(vmBridge::NeedUpdateForVersion("7.7.7"));
    EXPECT_TRUE(vmBridge::NeedUpdateForVersion("7.7.8"));
}

TEST_F(BridgeOperations, TextsOfTheBuildAndTheWebsite) {
    EXPECT_EQ(vmBridge::GetCommidId(), VELMORA_COMMIT_ID);
    EXPECT_NE(vmBridge::GetInstallWatchdogShellCommand().find("/tmp/vmVpnServer installAll"),
              std::string::npos);
    const std::string domain = World().domain;
    // These six pages belong to the website and must follow its domain, which is the test server's
    // here. The links in the second loop need only be present.
    for (const std::string& link :
         {vmBridge::GetHelpLink(), vmBridge::GetPrivacyLink(), vmBridge::GetTermsOfUseLink(),
          vmBridge::GetLicenseLink(), vmBridge::GetServerLicensesWebsiteUrl(),
          vmBridge::GetDownloadUrl()}) {
        EXPECT_TRUE(link.starts_with("https://" + domain + "/?n=yr8mtzfwee.")) << link;
    }
    for (const std::string& link :
         {vmBridge::GetEocLink(), vmBridge::GetFeedbackLink(), vmBridge::GetFaceBookLink(),
          vmBridge::GetTwitterLink(), vmBridge::GetRedditLink(), vmBridge::GetGithubLink()}) {
        EXPECT_FALSE(link.empty());
    }
    // Either answer is right; it depends on the machine's time zone.
    (void)vmBridge::CheckTimeZoneValid();
}

TEST_F(BridgeOperations, LongReleaseNoteCrossesIntact) {
    // Each piece carries the length of the text before it: the first says 0 and is 17 bytes long,
    // so the second says 17. A piece lost, doubled or moved on the way would show in the
    // comparison.
    std::string note;
    while (note.size() < 9000)
        note += "Fixes: 修复 " + std::to_string(note.size()) + ". ";
    HttpsTestServer server(World().server, SharedListenerFd());
    // The note is put into the JSON without escaping, which works because it holds no quotes,
    // backslashes or control characters.
    server.SetRoute("", HttpAnswer(200, "application/json",
                                   R"({"NeedUpdate":true,"LatestVersion":"1.4","ReleaseNote":")" +
                                       note + R"("})"));
    vmBridge::ReleseInfo info = vmBridge::CheckUpdate();
    EXPECT_EQ(info.ErrMsg, "");
    EXPECT_TRUE(info.NeedUpdate);
    EXPECT_EQ(info.LatestVersion, "1.4");
    EXPECT_EQ(info.ReleaseNote, note);
    // The answer has no such field; this id comes from the running build.
    EXPECT_EQ(info.CurrentCid, VELMORA_COMMIT_ID);
}

TEST_F(BridgeOperations, UnzipGivesTheTopFolderOrNothing) {
    TempDir tmp;
    ZipBuilder zip;
    // The archive has a single top folder, and its path under the target is what the call returns.
    // A missing archive gives an empty string, not an exception.
    zip.Add("Velmora.app/Contents/Info.plist", "<plist/>");
    zumFile::MustWriteFile(tmp / "update.zip", zip.Finish());
    EXPECT_EQ(vmBridge::UnzipFileToPath(tmp / "update.zip", tmp / "out"), tmp / "out/Velmora.app");
    EXPECT_EQ(zumFile::MustReadFile(tmp / "out/Velmora.app/Contents/Info.plist"), "<plist/>");
    EXPECT_EQ(vmBridge::UnzipFileToPath(tmp / "missing.zip", tmp / "out2"), "");
}

TEST_F(BridgeOperations, NonAsciiAndLongTextsComeBackUnchanged) {
    auto sim = StartSimOnRandomLoopback();
    ASSERT_TRUE(sim);
    // Mixes characters of one to four bytes in UTF-8, so a conversion that handles only some
    // lengths would change the name.
    const std::string name = "节点 🚀 Ñandú – \u2019";
    const std::string key = AddNode(*sim, name).ManagerKey;
    EXPECT_EQ(Stored(key).NodeName, name);
    EXPECT_EQ(vmBridge::GetSelectedNode()->NodeName, name);

    // Several kilobytes each way, far beyond the first block.
    std::string longName;
    // Each round adds 13 bytes, three characters of 3 and one of 4, so the name ends at 6006 bytes
    // after 462 rounds and never in the middle of a character.
    while (longName.size() < 6000)
        longName += "长名字🙂";
    EXPECT_EQ(vmBridge::RenameNode(key, longName), "");
    // The long name goes in once and is read back by two different calls, as the list and the
    // selected node each bring it across on their own.
    EXPECT_EQ(Stored(key).NodeName, longName);
    EXPECT_EQ(vmBridge::GetSelectedNode()->NodeName, longName);
}

}  // namespace
