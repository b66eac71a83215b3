/*
 * Packs sample nodes and answers with the bridge's own marshal functions and stores each block as
 * a seed for the rspReader target. A seed is one script byte followed by the block: Script makes
 * the byte, Block runs a packing lambda and takes its bytes, and Put joins the two. The script has
 * to name the reads in the order the fields were packed, otherwise the target reads a field as the
 * wrong type.
 */
#include <initializer_list>
#include <string>

#include "rsp/RecordMarshal.h"
#include "seeds.h"
#include "watchdogSimCore.h"
#include "zumRspLib/zumRspLib.h"

namespace fuzzSeeds {
namespace {

// The first input byte of the rspReader target: two bits per read, four
// reads that repeat.
enum class Read : uint8_t { Text = 0, Flag = 1, Int = 2, Node = 3 };

// The first read takes the lowest two bits, because the target shifts right by twice the step.
// Int, Node, Node, Int gives 2 + 12 + 48 + 128 = 190. A fifth read would be shifted out of the
// byte and lost.
char Script(std::initializer_list<Read> reads) {
    uint8_t script = 0;
    int step = 0;
    for (Read r : reads)
        script |= uint8_t(uint8_t(r) << (2 * step++));
    return char(script);
}

// The bytes written so far: what crosses the bridge, without the block's headroom.
template <class Pack>
std::string Block(Pack pack) {
    zumRspLib::Writer w;
    pack(w);
    // Pos bounds the copy, and the string owns its bytes because the writer ends with this call.
    return std::string(reinterpret_cast<const char*>(w.Data()), w.Pos());
}

rsp::NodeModel Node(std::string name, bool selected) {
    rsp::NodeModel node;
    node.ManagerKey = watchdogSim::ServerKeyText("203.0.113.7", watchdogSim::NewPskString());
    node.NodeKey = "k3mv7qzp9xw2h8rt5nc4bj6df2ga7sue";
    node.NodeName = std::move(name);
    node.NodeIp = "203.0.113.7";
    // Opposite to IsSelected, so the two sample nodes differ in both flags.
    node.Public = !selected;
    node.Active = true;
    node.UpdateTime = "2020-03-14 18:05 (UTC+08:00)";
    node.CreateTime = "2020-03-14 18:05 (UTC+08:00)";
    node.IsSelected = selected;
    return node;
}

void Put(SeedWriter& out, const std::string& name, char script, const std::string& block) {
    // The count form of the constructor keeps a script of zero, which four Text reads give
    // (renameArgs).
    out.Put("rspReader", name, std::string(1, script) + block);
}

}  // namespace

void WriteRecordSeeds(SeedWriter& out) {
    using R = Read;
    const rsp::NodeModel first = Node("Tokyo node", true);
    const rsp::NodeModel second = Node("节点 2", false);

    Put(out, "node", Script({R::Node, R::Node, R::Node, R::Node}),
        Block([&](auto& w) { rsp::_zumRsp_Marshal_NodeModel(w, first); }));
    Put(out, "selectedNode", Script({R::Flag, R::Node, R::Flag, R::Node}),
        Block([&](auto& w) { rsp::MarshalOptionalNodeModel(w, first); }));
    // The same script as selectedNode, so a Node read is asked of a block packed without a node.
    Put(out, "noSelectedNode", Script({R::Flag, R::Node, R::Flag, R::Node}),
        Block([&](auto& w) { rsp::MarshalOptionalNodeModel(w, std::nullopt); }));
    Put(out, "nodeList", Script({R::Int, R::Node, R::Node, R::Int}), Block([&](auto& w) {
            rsp::MarshalNodeModelList(w, {first, second});
        }));
    // Arguments as the window layer writes them: server key and new name; server key and flag.
    Put(out, "renameArgs", Script({R::Text, R::Text, R::Text, R::Text}), Block([&](auto& w) {
            w.WriteStringUTF8(first.ManagerKey);
            w.WriteStringUTF8("Osaka");
        }));
    Put(out, "permissionArgs", Script({R::Text, R::Flag, R::Text, R::Flag}), Block([&](auto& w) {
            w.WriteStringUTF8(first.ManagerKey);
            w.WriteBool(true);
        }));

    Put(out, "addServerErrorInfo", Script({R::Text, R::Text, R::Flag, R::Text}), Block([](auto& w) {
            rsp::_zumRsp_Marshal_AddServerErrorInfo(
                w,
                {"Alert", "This server is already used. Please add a new provider node.", false});
        }));
    // Six fields on a script of four reads: the fifth and sixth read start it again as Flag and
    // Text, which fits the last true and the empty text.
    Put(out, "refereshInfo", Script({R::Flag, R::Text, R::Flag, R::Flag}), Block([](auto& w) {
            rsp::_zumRsp_Marshal_RefereshInfo(
                w, {true, "2020-03-14 18:05 (UTC+08:00)", false, true, true, ""});
        }));
    Put(out, "getNodeInfo", Script({R::Text, R::Text, R::Text, R::Flag}), Block([](auto& w) {
            rsp::_zumRsp_Marshal_GetNodeInfo(
                w, {"", "", "Network error. Please check the WiFi or Cellular.", true});
        }));
    Put(out, "keyInfo", Script({R::Text, R::Text, R::Flag, R::Text}), Block([](auto& w) {
            rsp::_zumRsp_Marshal_KeyInfo(w, {"", "xyz", false});
        }));
    Put(out, "releseInfo", Script({R::Flag, R::Text, R::Text, R::Text}), Block([](auto& w) {
            rsp::ReleseInfo info;
            info.NeedUpdate = true;
            info.ZipDownloadUrl = "https://example.com/download/VelmoraNodeManager.zip";
            info.CurrentVersion = "1.3";
            info.LatestVersion = "1.4";
            info.ReleaseNote = "- Faster node list\n- Fixes a crash";
            rsp::_zumRsp_Marshal_ReleseInfo(w, info);
        }));
}

}  // namespace fuzzSeeds
