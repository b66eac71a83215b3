// The exported entries called directly with blocks made by hand, as a caller
// in another language would, including blocks that are wrong.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "VelmoraBridge.h"
#include "core/update/TestWorld.h"
#include "velmoraCoreExports.h"
#include "zumRspLib/zumRspLib.h"

namespace {

// A block as the caller owns it; freed with free() whatever the entry did.
struct Block {
    uint8_t* data = nullptr;
    int64_t size = 0;
    Block() = default;
    explicit Block(std::initializer_list<uint8_t> bytes) {
        size = static_cast<int64_t>(bytes.size());
        data = static_cast<uint8_t*>(std::malloc(bytes.size()));
        std::memcpy(data, bytes.begin(), bytes.size());
    }
    explicit Block(zumRspLib::Writer& args) { args.HandBack(&data, &size); }
    ~Block() { std::free(data); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    zumRspLib::Reader Result() const { return zumRspLib::Reader(data, size); }
};

class RawEntries : public ::testing::Test {
  protected:
    void SetUp() override {
        World();
        CreatDb();
        // Tests of one process share the store; each starts with no nodes.
        for (const auto& node : vmBridge::GetNodeList())
            vmBridge::DeleteNodeByKeyAndAutoSelect(node.ManagerKey);
    }
};

bool AutoUpdateAfterWriting(uint8_t flagByte) {
    Block set{flagByte};
    ServerChangeAutoUpdate(&set.data, &set.size);
    Block get;
    ServerNeedAutoUpdate(&get.data, &get.size);
    return get.Result().ReadBool();
}

TEST_F(RawEntries, OnlyTheByteOneIsOn) {
    EXPECT_TRUE(AutoUpdateAfterWriting(1));
    EXPECT_FALSE(AutoUpdateAfterWriting(2));
    EXPECT_TRUE(AutoUpdateAfterWriting(1));
    EXPECT_FALSE(AutoUpdateAfterWriting(0xFF));
    EXPECT_FALSE(AutoUpdateAfterWriting(0));
}

TEST_F(RawEntries, CallWithoutBlockGetsOneBack) {
    Block call;
    GetSelectedNode(&call.data, &call.size);
    ASSERT_NE(call.data, nullptr);
    EXPECT_GE(call.size, 64);
    EXPECT_FALSE(call.Result().ReadBool());

    Block list;
    GetNodeList(&list.data, &list.size);
    EXPECT_EQ(list.Result().ReadInt(), 0);
}

TEST_F(RawEntries, ResultIsWrittenOverTheArgumentsAndGrowsTheBlock) {
    zumRspLib::Writer args;
    args.WriteStringUTF8("vmnm://?ip=127.9.9.9&k=none");
    args.WriteStringUTF8("new name");
    Block call(args);
    RenameNode(&call.data, &call.size);
    zumRspLib::Reader result = call.Result();
    std::string message = result.ReadStringUTF8();
    EXPECT_NE(message, "");  // no such node
    EXPECT_EQ(result.Pos(), 8 + message.size());
}

// A caller whose block disagrees with the operation gets a failure it can
// read, never an exception or a crash.
TEST_F(RawEntries, WrongBlocksGiveFailedResults) {
    {
        zumRspLib::Writer args;
        args.WriteStringUTF8("vmnm://?ip=127.9.9.9&k=none");  // the new name is missing
        Block call(args);
        call.size = 8 + 27;  // exactly the one text
        RenameNode(&call.data, &call.size);
        std::string message = call.Result().ReadStringUTF8();
        EXPECT_TRUE(message.starts_with("[RenameNode] [zumRspLib.Reader]")) << message;
    }
    {
        Block call;
        AddServer(&call.data, &call.size);
        zumRspLib::Reader result = call.Result();
        EXPECT_EQ(result.ReadStringUTF8(), "Toast");
        EXPECT_TRUE(result.ReadStringUTF8().starts_with("[AddServer] "));
        EXPECT_FALSE(result.ReadBool());
    }
    {
        // A text length of -1.
        Block call{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        SelectNode(&call.data, &call.size);
        EXPECT_TRUE(call.Result().ReadStringUTF8().starts_with("[SelectNode] "));
    }
    {
        // A text length far past the block.
        Block call{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40};
        ChangePermission(&call.data, &call.size);
        zumRspLib::Reader result = call.Result();
        EXPECT_TRUE(result.ReadStringUTF8().starts_with("[ChangePermission] "));
        EXPECT_EQ(result.ReadStringUTF8(), "");
        EXPECT_FALSE(result.ReadBool());
    }
    {
        // A negative size: the caller keeps its block and gets a fresh one.
        Block own{1, 2, 3};
        uint8_t* data = own.data;
        int64_t size = -5;
        GetNodeList(&data, &size);
        EXPECT_NE(data, own.data);
        EXPECT_EQ(zumRspLib::Reader(data, size).ReadInt(), 0);
        std::free(data);
    }
    // No block address at all: nothing to write to, and nothing happens.
    GetNodeList(nullptr, nullptr);
}

}  // namespace
