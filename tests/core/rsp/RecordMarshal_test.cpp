/*
 * Pins the byte layout of the packed records by comparing what the marshal functions write with
 * bytes assembled by hand. A text is an 8-byte little-endian length that starts on a multiple of
 * 8, followed by its bytes without a terminator; a flag is one byte placed wherever the previous
 * field ended. The later tests read records back, cut them short, and run a whole call in which
 * the result overwrites the argument block. Blocks pass between writers and readers as a raw
 * pointer and size, and whoever holds them last frees them.
 */
#include "rsp/RecordMarshal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Lowest byte first, whatever the byte order of the host: 300 gives 2C 01 and six zero bytes. The
// cast to unsigned makes the shift well defined in plain bits for negative values too.
Bytes Le64(int64_t v) {
    Bytes out;
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
    }
    return out;
}
Bytes Text(std::string_view s) {
    return Bytes(s.begin(), s.end());
}
// Alignment gaps are expected to hold zeros, so a writer that leaves old bytes in them fails the
// comparison.
Bytes Skip(size_t n) {
    return Bytes(n, 0);
}
// Joins the parts without aligning anything; each gap has to be spelled out with Skip.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The bytes a writer produced, up to its position, after handing its block back.
Bytes Written(zumRspLib::Writer& w) {
    // Read before HandBack gives the block away. The size that HandBack reports is that of the
    // whole block, not of the bytes written, so it can't be used to cut the output.
    size_t used = w.Pos();
    uint8_t* data = nullptr;
    int64_t size = 0;
    w.HandBack(&data, &size);
    Bytes out(data, data + used);
    // After HandBack the block belongs to the caller and is released with free, not delete.
    std::free(data);
    return out;
}

rsp::NodeModel SmallNode() {
    rsp::NodeModel n;
    n.ManagerKey = "mk";
    n.NodeKey = "k";
    n.NodeIp = "1.2.3.4";
    n.Public = true;
    n.Active = false;
    n.UpdateTime = "u";
    n.CreateTime = "c";
    n.IsSelected = true;
    return n;
}

// SmallNode packed from an 8-aligned offset: a flag right after a text, the
// next text after skipped bytes, the empty name as a bare length.
const Bytes kSmallNode = Cat({Le64(2),
                              Text("mk"),
                              Skip(6),  // 0
                              Le64(1),
                              Text("k"),
                              Skip(7),  // 16
                              Le64(0),  // 32
                              Le64(7),
                              Text("1.2.3.4"),
                              {1},
                              {0},  // 40: flags at 55, 56
                              Skip(7),
                              Le64(1),
                              Text("u"),
                              Skip(7),  // 64
                              Le64(1),
                              Text("c"),
                              {1}});  // 80: IsSelected at 89

}  // namespace

TEST(RspRecordLayout, KeyInfoWithEmptyMessage) {
    zumRspLib::Writer w;
    rsp::_zumRsp_Marshal_KeyInfo(w, {"", "xyz", false});
    // An empty text is a bare length, so the second length follows directly at 8. "xyz" takes 16
    // to 18 and the flag sits at 19 with no gap.
    EXPECT_EQ(Written(w), Cat({Le64(0), Le64(3), Text("xyz"), {0}}));
}

TEST(RspRecordLayout, AddServerErrorInfo) {
    zumRspLib::Writer w;
    rsp::_zumRsp_Marshal_AddServerErrorInfo(w, {"Toast", "msg", true});
    // "Toast" ends at 13, so three bytes are skipped to bring the next length to 16. "msg" takes
    // 24 to 26 and the flag 27.
    EXPECT_EQ(Written(w), Cat({Le64(5), Text("Toast"), Skip(3), Le64(3), Text("msg"), {1}}));
}

TEST(RspRecordLayout, RefereshInfoStartsWithAFlag) {
    zumRspLib::Writer w;
    rsp::_zumRsp_Marshal_RefereshInfo(w, {true, "t", false, true, true, "m"});
    // The flag at 0 pushes the first length to 8. The text is at 16, the three flags pack into 17
    // to 19, and four skipped bytes lead to the next length at 24.
    EXPECT_EQ(Written(w),
              Cat({{1}, Skip(7), Le64(1), Text("t"), {0}, {1}, {1}, Skip(4), Le64(1), Text("m")}));
}

TEST(RspRecordLayout, GetNodeInfo) {
    zumRspLib::Writer w;
    rsp::_zumRsp_Marshal_GetNodeInfo(w, {"k", "1.2.3.4", "", true});
    // The address ends at 31, so a single skipped byte brings the empty text's length to 32 and
    // the flag to 40.
    EXPECT_EQ(Written(w),
              Cat({Le64(1), Text("k"), Skip(7), Le64(7), Text("1.2.3.4"), Skip(1), Le64(0), {1}}));
}

TEST(RspRecordLayout, ReleseInfoFieldOrder) {
    // Each text is different, so two swapped fields would change the bytes.
    rsp::ReleseInfo info{true, "z", "cv", "cd", "cc", "lv", "ld", "lc", "rn", ""};
    zumRspLib::Writer w;
    rsp::_zumRsp_Marshal_ReleseInfo(w, info);
    Bytes expected = Cat({{1}, Skip(7), Le64(1), Text("z"), Skip(7)});
    for (const char* t : {"cv", "cd", "cc", "lv", "ld", "lc", "rn"}) {
        // A two-letter text takes 8 + 2 bytes and a gap of 6, which keeps the next length on a
        // multiple of 8.
        expected = Cat({expected, Le64(2), Text(t), Skip(6)});
    }
    expected = Cat({expected, Le64(0)});
    EXPECT_EQ(Written(w), expected);
}

TEST(RspRecordLayout, NodeModel) {
    zumRspLib::Writer w;
    rsp::_zumRsp_Marshal_NodeModel(w, SmallNode());
    EXPECT_EQ(Written(w), kSmallNode);
}

TEST(RspRecordLayout, NodeListIsCountThenRecordsEachStartingOnEight) {
    zumRspLib::Writer w;
    rsp::MarshalNodeModelList(w, {SmallNode(), SmallNode()});
    // The first record ends at 8 + 90 = 98; the second starts at 104.
    EXPECT_EQ(Written(w), Cat({Le64(2), kSmallNode, Skip(6), kSmallNode}));
}

TEST(RspRecordLayout, EmptyListIsJustTheCount) {
    zumRspLib::Writer w;
    rsp::MarshalNodeModelList(w, {});
    EXPECT_EQ(Written(w), Le64(0));
}

TEST(RspRecordLayout, ListPackedWhileReadIsByteForByteTheListForm) {
    rsp::NodeModel other = SmallNode();
    other.NodeName = "a name long enough to need room";
    // Together with the longer name this gives the middle record another length and another last
    // byte, so a mix-up of records would show.
    other.IsSelected = false;
    const std::vector<std::vector<rsp::NodeModel>> lists = {
        {}, {SmallNode()}, {SmallNode(), other, SmallNode()}};
    for (const auto& nodes : lists) {
        zumRspLib::Writer whole;
        rsp::MarshalNodeModelList(whole, nodes);
        // Over an argument block, as the exported entry writes it.
        zumRspLib::Writer args;
        // Fills the block with 'x' first, so the list is written over old bytes. For one node the
        // gap at 18 to 23 held 'x' and must come out as zeros to match the list form.
        args.WriteStringUTF8(std::string(300, 'x'));
        uint8_t* data = nullptr;
        int64_t size = 0;
        args.HandBack(&data, &size);
        // Takes over the block that args handed back; from here only streamed may use it, and
        // Written frees it.
        zumRspLib::Writer streamed(data, size);
        rsp::NodeModelListPacking list(streamed);
        for (const auto& node : nodes)
            list.Add(node);
        list.Finish();
        EXPECT_EQ(Written(streamed), Written(whole)) << nodes.size() << " nodes";
    }
}

TEST(RspRecordLayout, DroppedPackingLeavesTheEmptyList) {
    zumRspLib::Writer w;
    rsp::NodeModelListPacking list(w);
    list.Add(SmallNode());
    list.Add(SmallNode());
    // Written cuts at the writer's position, so this also shows that Drop moves the position back
    // to 8, behind a count of zero.
    list.Drop();
    EXPECT_EQ(Written(w), Le64(0));
}

TEST(RspRecordLayout, AbsentNodeIsOneFlagAndAPresentOneFollowsIt) {
    zumRspLib::Writer none;
    rsp::MarshalOptionalNodeModel(none, std::nullopt);
    EXPECT_EQ(Written(none), Bytes{0});

    zumRspLib::Writer some;
    rsp::MarshalOptionalNodeModel(some, SmallNode());
    EXPECT_EQ(Written(some), Cat({{1}, Skip(7), kSmallNode}));
}

TEST(RspNodeModel, NonAsciiNodeRoundTrips) {
    // The three-byte and four-byte UTF-8 characters make byte length and character count differ,
    // so a length counted in characters would not survive the round trip.
    rsp::NodeModel node{
        "vmnm://?ip=10.0.0.1&k=密钥",   "连接密钥", "东京节点 🚀", "10.0.0.1", false, true,
        "2020-03-14 18:05 (UTC+08:00)", "",         false};
    zumRspLib::Writer w;
    rsp::_zumRsp_Marshal_NodeModel(w, node);
    Bytes block = Written(w);
    zumRspLib::Reader r(block.data(), static_cast<int64_t>(block.size()));
    EXPECT_EQ(rsp::_zumRsp_Unmarshal_NodeModel(r), node);
    // The reader must stop exactly where the writer did; the last field is a flag, and nothing
    // pads the end.
    EXPECT_EQ(r.Pos(), block.size());
}

TEST(RspNodeModel, EveryTruncatedRecordFailsFast) {
    zumRspLib::Writer w;
    rsp::_zumRsp_Marshal_NodeModel(w, SmallNode());
    Bytes block = Written(w);
    for (size_t n = 0; n < block.size(); ++n) {
        // A copy of exactly n bytes, so the missing part isn't lying behind the cut in the same
        // buffer. The cuts run from no bytes at all to 89 of 90, where only the last flag is
        // missing.
        Bytes cut(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
        zumRspLib::Reader r(cut.data(), static_cast<int64_t>(n));
        EXPECT_THROW(rsp::_zumRsp_Unmarshal_NodeModel(r), zumErr::Error) << n << " bytes";
    }
}

// One AddServer call as the two sides run it: the window side packs the node,
// the core reads it and writes its result over the same block.
TEST(RspCall, ResultIsWrittenOverTheArgumentBlock) {
    zumRspLib::Writer ui;
    rsp::_zumRsp_Marshal_NodeModel(ui, SmallNode());
    uint8_t* data = nullptr;
    int64_t size = 0;
    ui.HandBack(&data, &size);

    zumRspLib::Reader args(data, size);
    EXPECT_EQ(rsp::_zumRsp_Unmarshal_NodeModel(args), SmallNode());
    // The arguments have been read completely by now; from the first write on, the old contents
    // are gone.
    zumRspLib::Writer core(data, size);
    rsp::_zumRsp_Marshal_AddServerErrorInfo(core, {"Alert", "", false});
    core.HandBack(&data, &size);

    EXPECT_EQ(size, 128);  // the argument block, unchanged in size
    // The result is 8 + 5 + 3 + 8 + 1 = 25 bytes. It is cut by hand because the block behind it
    // still belongs to the 128 bytes.
    EXPECT_EQ(Bytes(data, data + 25), Cat({Le64(5), Text("Alert"), Skip(3), Le64(0), {0}}));
    std::free(data);
}

TEST(RspCall, LongResultGrowsTheSmallArgumentBlock) {
    zumRspLib::Writer ui;
    ui.WriteStringUTF8("");
    uint8_t* data = nullptr;
    int64_t size = 0;
    ui.HandBack(&data, &size);
    ASSERT_EQ(size, 128);

    rsp::ReleseInfo info;
    info.LatestVersion = "2.0.0";
    // Adds up to 7890 bytes, since each line is 17 bytes plus its digits. That is far more than
    // the 128-byte block holds.
    for (int i = 0; i < 400; ++i)
        info.ReleaseNote += "Line " + std::to_string(i) + " — 修复\n";
    zumRspLib::Writer core(data, size);
    rsp::_zumRsp_Marshal_ReleseInfo(core, info);
    // Growing may move the block, so both the pointer and the size are taken anew; the old pointer
    // must not be used or freed afterwards.
    core.HandBack(&data, &size);
    ASSERT_GT(info.ReleaseNote.size(), 4096u);
    EXPECT_GT(size, static_cast<int64_t>(info.ReleaseNote.size()));

    zumRspLib::Reader r(data, size);
    EXPECT_FALSE(r.ReadBool());
    // The four texts ahead of LatestVersion were left empty. Reading all fields in order shows
    // that the earlier ones survived the growth.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.ReadStringUTF8(), "");
    EXPECT_EQ(r.ReadStringUTF8(), "2.0.0");
    EXPECT_EQ(r.ReadStringUTF8(), "");
    EXPECT_EQ(r.ReadStringUTF8(), "");
    EXPECT_EQ(r.ReadStringUTF8(), info.ReleaseNote);
    EXPECT_EQ(r.ReadStringUTF8(), "");
    std::free(data);
}
