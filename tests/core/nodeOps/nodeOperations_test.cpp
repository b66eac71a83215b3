/*
 * Exercises adding, renaming, selecting, listing and deleting nodes against a real store. Starting
 * records are mostly written straight into the store, the operation runs, and the records are read
 * back to see both the wanted change and that nothing else moved. Adding a public node involves
 * the watchdog simulator, so its request log shows whether a refusal came before or after the
 * server was asked. Much of the rest guards the selection, which should end on one node, or on
 * none when the list is empty.
 */
#include <gtest/gtest.h>

#include "nodeOps/nodeOps.h"
#include "nodeOpsFixture.h"

namespace {

using store::NodeModel;

// Listed in descending text order these come out as kNine, kEleven, kTen: "9" is above "1", and
// "11" is above "10" at the second digit. The tests on list order and removal depend on this.
const std::string kNine = "vmnm://?ip=9.9.9.9&k=nine";
const std::string kTen = "vmnm://?ip=10.0.0.1&k=ten";
const std::string kEleven = "vmnm://?ip=11.0.0.1&k=eleven";

// Unlike Pasted, this can set the selected flag, and it leaves the address, the times and the
// public and active flags at their defaults.
NodeModel Node(std::string managerKey, std::string nodeKey, std::string name,
               bool selected = false) {
    NodeModel n;
    n.ManagerKey = std::move(managerKey);
    n.NodeKey = std::move(nodeKey);
    n.NodeName = std::move(name);
    n.IsSelected = selected;
    return n;
}

// Returns all selected keys, not just the first, so comparing with a one-element vector also
// proves that no second node is selected.
std::vector<std::string> SelectedKeys() {
    std::vector<std::string> keys;
    for (const NodeModel& n : nodeOps::GetNodeList())
        if (n.IsSelected) keys.push_back(n.ManagerKey);
    return keys;
}

// ---- AddServer

TEST_F(NodeOpsTest, AddRefusesARepeatedConnectionKeyBeforeARepeatedName) {
    // The stored record has another server key than the one being added, so a clash can come only
    // from the connection key or the name.
    Store(Node(kNine, "stored-key", "Home"));
    struct Case {
        const char* what;
        std::string nodeKey;
        std::string name;
        rsp::AddServerErrorInfo want;
    };
    // The first row clashes on both key and name and expects the key's message, which pins the
    // order of the two checks. The last row clashes on the name alone and gets an Alert instead of
    // a Toast.
    const Case cases[] = {
        {"same key, same name", "stored-key", "Home", {"Toast", "Server already existed.", false}},
        {"same key, other name",
         "stored-key",
         "Office",
         {"Toast", "Server already existed.", false}},
        {"same key, no name", "stored-key", "", {"Toast", "Server already existed.", false}},
        {"other key, same name", "new-key", "Home", {"Alert", "This name already existed.", false}},
    };
    for (const Case& c : cases) {
        // Public, so a check that came too late would show up at the watchdog.
        rsp::AddServerErrorInfo got =
            nodeOps::AddServer(Pasted(serverKey, c.nodeKey, c.name, true));
        EXPECT_EQ(got.ErrType, c.want.ErrType) << c.what;
        EXPECT_EQ(got.ErrContent, c.want.ErrContent) << c.what;
        EXPECT_FALSE(got.networkError) << c.what;
    }
    EXPECT_TRUE(sim.Requests().empty());
    EXPECT_FALSE(IsStored(serverKey));
    EXPECT_EQ(nodeOps::GetNodeList().size(), 1u);
}

TEST_F(NodeOpsTest, AddWithoutNameTakesNextDefaultNameAndSelectsTheNode) {
    // A typed name uses up no default number, so the first unnamed node below still gets number 1.
    // This node also starts selected, so the adds have to take the selection away from it.
    Store(Node(kNine, "k9", "Typed", true));
    rsp::AddServerErrorInfo first = nodeOps::AddServer(Pasted(kTen, "k10"));
    EXPECT_EQ(first.ErrType, "Toast");
    EXPECT_EQ(first.ErrContent, "");
    EXPECT_FALSE(first.networkError);
    rsp::AddServerErrorInfo second = nodeOps::AddServer(Pasted(kEleven, "k11"));
    EXPECT_EQ(second.ErrContent, "");

    EXPECT_EQ(Stored(kTen).NodeName, "Provider node 1");
    EXPECT_EQ(Stored(kEleven).NodeName, "Provider node 2");
    EXPECT_EQ(SelectedKeys(), std::vector<std::string>{kEleven});
    NodeModel added = Stored(kEleven);
    EXPECT_FALSE(added.CreateTime.empty());
    // A new record has equal create and update times and stays inactive, since adding it is no
    // proof that the server answers.
    EXPECT_EQ(added.UpdateTime, added.CreateTime);
    EXPECT_FALSE(added.Active);
    EXPECT_EQ(added.NodeKey, "k11");
    // A private node is added without asking the watchdog.
    EXPECT_TRUE(sim.Requests().empty());
}

TEST_F(NodeOpsTest, AddStoresTheServerKeyWithoutTheBlanksOfThePaste) {
    rsp::AddServerErrorInfo got =
        nodeOps::AddServer(Pasted("  \t" + serverKey + "\r\n", "key-1", "Mine", true));
    EXPECT_EQ(got.ErrContent, "");
    EXPECT_TRUE(sim.IsPublic());
    ASSERT_EQ(nodeOps::GetNodeList().size(), 1u);
    // Keys are matched by exact bytes, so a blank left in the stored key would make later lookups
    // with the clean key fail.
    EXPECT_EQ(nodeOps::GetNodeList()[0].ManagerKey, serverKey);
    EXPECT_TRUE(Stored(serverKey).IsSelected);
}

TEST_F(NodeOpsTest, AddPublicSwitchesTheServerToPublicFirst) {
    // Starting from private makes the IsPublic check below prove that the request had an effect.
    sim.SetPublic(false);
    rsp::AddServerErrorInfo got = nodeOps::AddServer(Pasted(serverKey, "key-1", "Mine", true));
    EXPECT_EQ(got.ErrContent, "");
    auto requests = sim.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].ApiName, "SetVpnServerPublic");
    EXPECT_EQ(requests[0].Body, "{}");
    EXPECT_TRUE(sim.IsPublic());
    NodeModel stored = Stored(serverKey);
    EXPECT_TRUE(stored.Public);
    EXPECT_EQ(stored.NodeName, "Mine");
    EXPECT_TRUE(stored.IsSelected);
}

TEST_F(NodeOpsTest, AddPublicRefusedByTheWatchdogStoresNothing) {
    sim.SetMisbehaviour(watchdogSim::Misbehaviour::ErrorAnswer);
    sim.SetErrorText("public listing is full");
    rsp::AddServerErrorInfo got = nodeOps::AddServer(Pasted(serverKey, "key-1", "", true));
    EXPECT_EQ(got.ErrType, "Toast");
    // The watchdog's own text is passed on inside the message, so it is searched for and not
    // compared whole. networkError stays false because the server did answer.
    EXPECT_NE(got.ErrContent.find("public listing is full"), std::string::npos) << got.ErrContent;
    EXPECT_FALSE(got.networkError);
    EXPECT_TRUE(nodeOps::GetNodeList().empty());
    // No default name was used up either.
    EXPECT_EQ(store::ServerGetUserDefault("UserServerIndex").Value, "");
}

TEST_F(NodeOpsTest, AddPublicWhoseWatchdogTimesOutStoresNothing) {
    sim.SetMisbehaviour(watchdogSim::Misbehaviour::NoAnswer);
    rsp::AddServerErrorInfo got = nodeOps::AddServer(Pasted(serverKey, "key-1", "", true));
    EXPECT_EQ(got.ErrType, "Toast");
    EXPECT_NE(got.ErrContent.find("i/o timeout"), std::string::npos) << got.ErrContent;
    // A timeout is told apart from a refusal by this flag; in both cases nothing is stored.
    EXPECT_TRUE(got.networkError);
    EXPECT_TRUE(nodeOps::GetNodeList().empty());
}

// ---- RenameNode

TEST_F(NodeOpsTest, RenameRules) {
    Store(Node(kNine, "k9", "Provider node 1"));
    Store(Node(kTen, "k10", "Office"));
    struct Case {
        std::string key;
        std::string name;
        std::string want;
    };
    // The new name is compared with all stored names, the node's own included, so renaming a node
    // to the name it already has is refused too.
    const Case refused[] = {
        {kNine, "Provider node 1", "This name already existed."},  // its own name
        {kNine, "Office", "This name already existed."},
        {kNine, "", "Please enter a name easy for you to manage."},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(nodeOps::RenameNode(c.key, c.name), c.want) << "[" << c.name << "]";
        EXPECT_EQ(Stored(kNine).NodeName, "Provider node 1");
    }
    // Names are not trimmed and differ by exact bytes.
    EXPECT_EQ(nodeOps::RenameNode(kNine, "   "), "");
    EXPECT_EQ(Stored(kNine).NodeName, "   ");
    // The trailing blank makes this differ from the node's present name "Office", so it is
    // accepted and kept as typed.
    EXPECT_EQ(nodeOps::RenameNode(kTen, "Office "), "");
    EXPECT_EQ(Stored(kTen).NodeName, "Office ");
}

TEST_F(NodeOpsTest, RenameOrSelectOfAnUnknownNodeGivesTheStoreErrorAndChangesNothing) {
    Store(Node(kNine, "k9", "Home", true));
    EXPECT_NE(nodeOps::RenameNode(kTen, "Other"), "");
    EXPECT_NE(nodeOps::SelectNode(kTen), "");
    EXPECT_FALSE(IsStored(kTen));
    EXPECT_EQ(Stored(kNine).NodeName, "Home");
    // A select that cleared the old flag before finding that the new node is missing would leave
    // nothing selected here.
    EXPECT_EQ(SelectedKeys(), std::vector<std::string>{kNine});
}

TEST_F(NodeOpsTest, RenameKeepsEveryOtherField) {
    // The other fields get values that differ from a fresh record, so a rename that rebuilt the
    // record instead of changing one field would fail the whole-record comparison. The name
    // outside ASCII must come back byte for byte.
    NodeModel n = Node(kNine, "k9", "Home", true);
    n.NodeIp = "9.9.9.9";
    n.Public = true;
    n.Active = true;
    n.UpdateTime = "2020-03-14 18:05 (UTC+08:00)";
    n.CreateTime = "2020-03-14 18:00 (UTC+08:00)";
    Store(n);
    ASSERT_EQ(nodeOps::RenameNode(kNine, "名前 🚀"), "");
    n.NodeName = "名前 🚀";
    EXPECT_EQ(Stored(kNine), n);
}

// ---- select, list, remove

TEST_F(NodeOpsTest, SelectLeavesExactlyTheChosenNodeSelected) {
    Store(Node(kNine, "k9", "a", true));
    Store(Node(kTen, "k10", "b", true));  // two flags set: selecting cleans up
    Store(Node(kEleven, "k11", "c"));
    EXPECT_EQ(nodeOps::SelectNode(kEleven), "");
    EXPECT_EQ(SelectedKeys(), std::vector<std::string>{kEleven});
    // Selecting the node that is already selected succeeds and does not switch it off.
    EXPECT_EQ(nodeOps::SelectNode(kEleven), "");
    ASSERT_TRUE(nodeOps::GetSelectedNode());
    EXPECT_EQ(nodeOps::GetSelectedNode()->ManagerKey, kEleven);
}

TEST_F(NodeOpsTest, ListIsInStoreOrderAndNothingSelectedGivesNoNode) {
    EXPECT_TRUE(nodeOps::GetNodeList().empty());
    EXPECT_FALSE(nodeOps::GetSelectedNode());
    // Stored in the reverse of the expected order, so the list cannot pass by merely keeping the
    // order of insertion.
    Store(Node(kTen, "k10", "b"));
    Store(Node(kNine, "k9", "a"));
    std::vector<NodeModel> list = nodeOps::GetNodeList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].ManagerKey, kNine);  // "9" sorts after "1", descending
    EXPECT_EQ(list[1].ManagerKey, kTen);
    // Writing records straight into the store selects none of them, and reading the list does not
    // pick one either.
    EXPECT_FALSE(nodeOps::GetSelectedNode());
}

TEST_F(NodeOpsTest, RemovalSelectsTheFirstListedNodeWhicheverWasSelected) {
    Store(Node(kNine, "k9", "a"));
    Store(Node(kTen, "k10", "b"));
    Store(Node(kEleven, "k11", "c", true));
    // The removed node was not the selected one: the selection still moves.
    nodeOps::DeleteNodeByKeyAndAutoSelect(kTen);
    EXPECT_FALSE(IsStored(kTen));
    // The list is now kNine, kEleven. The first one takes the selection although kEleven held it
    // and was not removed.
    EXPECT_EQ(SelectedKeys(), std::vector<std::string>{kNine});

    nodeOps::DeleteNodeByKeyAndAutoSelect(kNine);
    EXPECT_EQ(SelectedKeys(), std::vector<std::string>{kEleven});

    // With the last node gone there is nothing to select, and the call must cope with the empty
    // list.
    nodeOps::DeleteNodeByKeyAndAutoSelect(kEleven);
    EXPECT_TRUE(nodeOps::GetNodeList().empty());
    EXPECT_FALSE(nodeOps::GetSelectedNode());
}

TEST_F(NodeOpsTest, DeletingAnUnknownKeyChangesNothing) {
    Store(Node(kNine, "k9", "a", true));
    nodeOps::DeleteNodeByKey(kTen);
    nodeOps::DeleteNodeByKey(kNine + " ");  // another key by one trailing blank
    // The remaining node must survive both calls with its selection untouched.
    ASSERT_EQ(nodeOps::GetNodeList().size(), 1u);
    EXPECT_EQ(SelectedKeys(), std::vector<std::string>{kNine});
}

}  // namespace
