// The backup operations through the exported symbols: by way of the bridge as
// the window and the command line call them, and by hand for what the block
// keeps after the call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "VelmoraBridge.h"
#include "backupCalls.h"
#include "core/update/TestWorld.h"
#include "simNode.h"
#include "support/TempDir.h"
#include "velmoraCoreExports.h"
#include "zumRspLib/zumRspLib.h"

namespace {

// At 28 characters it is well over the 10 that an export asks for.
const std::string kPassphrase = "correct horse battery staple";

class BackupEntries : public ::testing::Test {
  protected:
    // World() has to come first, as it sets up the temporary home the store is created in. The
    // store outlives a single test, so nodes left by an earlier one are removed.
    void SetUp() override {
        World();
        vmBridge::CreatDb();
        RemoveAll();
    }
    static void RemoveAll() {
        for (const auto& node : vmBridge::GetNodeList())
            vmBridge::DeleteNodeByKeyAndAutoSelect(node.ManagerKey);
    }
    // Takes the two steps of a real add: the server key is exchanged for the connection key and
    // address, and these are then stored under `name`. The simulator stays in sims_ until the test
    // ends.
    void AddNode(const std::string& name) {
        sims_.push_back(StartSimOnRandomLoopback());
        ASSERT_TRUE(sims_.back());
        vmBridge::GetNodeInfo fetched =
            vmBridge::GetVmServerConnectKey(sims_.back()->ServerKeyText());
        ASSERT_EQ(fetched.ErrInfo, "");
        vmBridge::NodeModel node;
        node.ManagerKey = sims_.back()->ServerKeyText();
        node.NodeKey = fetched.NodeKey;
        node.NodeIp = fetched.NodeIp;
        node.NodeName = name;
        ASSERT_EQ(vmBridge::AddServer(node).ErrContent, "");
    }

    TempDir dir_;
    std::vector<std::unique_ptr<watchdogSim::WatchdogSimulator>> sims_;
};

TEST_F(BackupEntries, NodesGoOutAndComeBackWithTheirCountsAndSecondImportSkipsThemAll) {
    AddNode("Tokyo");
    AddNode("Osaka 大阪");
    const std::vector<vmBridge::NodeModel> before = vmBridge::GetNodeList();
    const std::string file = dir_ / "nodes.vmbackup";

    vmBridge::ExportNodesInfo exported = vmBridge::ExportNodes(file, kPassphrase);
    EXPECT_EQ(exported.Msg, "");
    EXPECT_EQ(exported.Exported, 2);

    // With the list emptied, the first import has both nodes to add. The second finds them there,
    // so the counts turn from 2 and 0 to 0 and 2.
    RemoveAll();
    vmBridge::ImportNodesInfo imported = vmBridge::ImportNodes(file, kPassphrase);
    EXPECT_EQ(imported.Msg, "");
    EXPECT_EQ(imported.Added, 2);
    EXPECT_EQ(imported.Skipped, 0);
    // Compares whole nodes and their order, not just how many came back.
    EXPECT_EQ(vmBridge::GetNodeList(), before);

    imported = vmBridge::ImportNodes(file, kPassphrase);
    EXPECT_EQ(imported.Added, 0);
    EXPECT_EQ(imported.Skipped, 2);
    EXPECT_EQ(vmBridge::GetNodeList(), before);
}

TEST_F(BackupEntries, RefusalsCrossAsTheirMessageWithZeroCounts) {
    AddNode("Tokyo");
    const std::string file = dir_ / "nodes.vmbackup";
    // "too short" has 9 characters, one fewer than the least allowed.
    EXPECT_EQ(vmBridge::ExportNodes(file, "too short"),
              (vmBridge::ExportNodesInfo{"The passphrase needs at least 10 characters.", 0}));
    // A good export has to write the file first, so that the import below fails on the passphrase
    // and not on a missing file.
    ASSERT_EQ(vmBridge::ExportNodes(file, kPassphrase).Msg, "");
    EXPECT_EQ(vmBridge::ImportNodes(file, kPassphrase + "!"),
              (vmBridge::ImportNodesInfo{"Wrong passphrase.", 0, 0}));
}

// The caller frees the block unread; the passphrase must not be in it.
TEST_F(BackupEntries, ThePassphraseIsGoneFromTheBlockTheCallerGetsBack) {
    AddNode("Tokyo");
    const std::string file = dir_ / "nodes.vmbackup";
    // The order matters: the export writes the file that the import then reads. Both take the same
    // two arguments, path first and passphrase second.
    for (auto entry : {&::ExportNodes, &::ImportNodes}) {
        zumRspLib::Writer args;
        args.WriteStringUTF8(file);
        args.WriteStringUTF8(kPassphrase);
        uint8_t* data = nullptr;
        int64_t size = 0;
        // The call gets the addresses of both variables, so it can put its answer in place of the
        // arguments. What is searched below is the block as it stands after the call.
        args.HandBack(&data, &size);
        entry(&data, &size);
        std::string_view block(reinterpret_cast<const char*>(data), size_t(size));
        EXPECT_EQ(block.find(kPassphrase), std::string_view::npos);
        // The answer starts with the message, and an empty one means success. Without this check a
        // refused call could pass the search above.
        EXPECT_EQ(zumRspLib::Reader(data, size).ReadStringUTF8(), "");
        // The block belongs to the caller and is freed last, since `block` and the Reader look
        // straight into it.
        std::free(data);
    }
}

}  // namespace
