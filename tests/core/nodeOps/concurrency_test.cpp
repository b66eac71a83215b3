#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "nodeOps/nodeOps.h"
#include "nodeOpsFixture.h"

namespace {

using store::NodeModel;

void RunThreads(std::vector<std::function<void()>> bodies) {
    std::vector<std::thread> threads;
    for (auto& body : bodies)
        threads.emplace_back(std::move(body));
    for (auto& t : threads)
        t.join();
}

std::string KeyOf(int i) {
    return "vmnm://?ip=10.0.0." + std::to_string(i) + "&k=psk";
}

int SelectedCount() {
    int n = 0;
    for (const NodeModel& node : nodeOps::GetNodeList())
        n += node.IsSelected;
    return n;
}

// A refresh on a background task and a rename, a selection and a key reset
// each rewrite the whole record. Each field has one writer, so right after its
// own operation a writer must find its value still in place.
TEST_F(NodeOpsTest, RefreshRacingRenameAndSelectNeverLosesAField) {
    NodeModel n = Pasted(serverKey, "key-1", "start");
    Store(n);
    Store(Pasted(KeyOf(1), "other-key", "other"));
    constexpr int kRounds = 30;
    std::atomic<int> lost{0};
    std::atomic<int> failed{0};
    RunThreads({
        [&] {  // background refresh; the simulator's answer alternates
            for (int i = 0; i < kRounds; ++i) {
                const bool isPublic = i % 2 == 0;
                sim.SetPublic(isPublic);
                rsp::RefereshInfo got = nodeOps::RefreshVpnServer_NotAllowInMainThread(serverKey);
                if (!got.status) ++failed;
                NodeModel s = Stored(serverKey);
                if (s.Public != isPublic || !s.Active || s.UpdateTime != got.updateTime) ++lost;
            }
        },
        [&] {  // main-thread rename
            for (int i = 0; i < kRounds; ++i) {
                const std::string name = "name-" + std::to_string(i);
                if (nodeOps::RenameNode(serverKey, name) != "") ++failed;
                if (Stored(serverKey).NodeName != name) ++lost;
            }
        },
        [&] {  // main-thread selection between the two nodes
            for (int i = 0; i < kRounds; ++i) {
                const bool pick = i % 2 == 0;
                if (nodeOps::SelectNode(pick ? serverKey : KeyOf(1)) != "") ++failed;
                if (Stored(serverKey).IsSelected != pick) ++lost;
            }
        },
        [&] {  // the selection is never seen half-way through
            for (int i = 0; i < kRounds * 3; ++i)
                if (SelectedCount() > 1) ++lost;
        },
    });
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(lost.load(), 0);
    NodeModel last = Stored(serverKey);
    EXPECT_EQ(last.NodeName, "name-" + std::to_string(kRounds - 1));
    EXPECT_EQ(last.NodeKey, "key-1");
}

// The same public node confirmed from several tasks at once is stored once;
// private nodes added meanwhile each get a name of their own.
TEST_F(NodeOpsTest, ConcurrentAddsStoreEachNodeOnceWithDistinctNames) {
    constexpr int kThreads = 4;
    constexpr int kEach = 5;
    std::atomic<int> sharedAdded{0};
    std::atomic<int> sharedRefused{0};
    std::atomic<int> failed{0};
    std::vector<std::function<void()>> bodies;
    for (int t = 0; t < kThreads; ++t) {
        bodies.push_back([&, t] {
            rsp::AddServerErrorInfo shared =
                nodeOps::AddServer(Pasted(serverKey, "key-1", "", true));
            if (shared.ErrContent.empty()) ++sharedAdded;
            if (shared.ErrContent == "Server already existed.") ++sharedRefused;
            for (int i = 0; i < kEach; ++i) {
                const int id = t * kEach + i + 1;
                if (!nodeOps::AddServer(Pasted(KeyOf(id), "k" + std::to_string(id)))
                         .ErrContent.empty())
                    ++failed;
            }
        });
    }
    RunThreads(std::move(bodies));
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(sharedAdded.load(), 1);
    EXPECT_EQ(sharedRefused.load(), kThreads - 1);

    std::vector<NodeModel> list = nodeOps::GetNodeList();
    ASSERT_EQ(list.size(), size_t(kThreads * kEach + 1));
    std::set<std::string> names;
    for (const NodeModel& node : list)
        names.insert(node.NodeName);
    EXPECT_EQ(names.size(), list.size());
    EXPECT_EQ(store::ServerGetUserDefault("UserServerIndex").Value,
              std::to_string(kThreads * kEach + 2));
    EXPECT_EQ(SelectedCount(), 1);
}

TEST_F(NodeOpsTest, ConcurrentRemovalsAndSelectionsKeepExactlyOneSelected) {
    constexpr int kNodes = 12;
    for (int i = 1; i <= kNodes; ++i)
        Store(Pasted(KeyOf(i), "k" + std::to_string(i), "n" + std::to_string(i)));
    ASSERT_EQ(nodeOps::SelectNode(KeyOf(kNodes)), "");
    std::atomic<int> wrong{0};
    RunThreads({
        [&] {  // removes the first half
            for (int i = 1; i <= kNodes / 2; ++i)
                nodeOps::DeleteNodeByKeyAndAutoSelect(KeyOf(i));
        },
        [&] {  // selects among every node, removed ones included
            for (int round = 0; round < 3; ++round)
                for (int i = 1; i <= kNodes; ++i)
                    nodeOps::SelectNode(KeyOf(i));
        },
        [&] {  // the second half stays, so some node is always selected
            for (int i = 0; i < 60; ++i)
                if (!nodeOps::GetSelectedNode()) ++wrong;
        },
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(nodeOps::GetNodeList().size(), size_t(kNodes / 2));
    EXPECT_EQ(SelectedCount(), 1);
}

}  // namespace
