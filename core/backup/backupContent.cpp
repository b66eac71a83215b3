/*
 * Turns node records into the byte frame that a backup seals, and back. Decoding takes the frame
 * from the front of a view, checking each length against what is left before using it. The first
 * problem ends it with a reason and no nodes, so a caller does not get part of a list.
 */
#include "backup/backupContent.h"

#include <cstdint>

#include "zumJsonLib/zumJsonLib.h"

namespace backup {
namespace {

// Shifting writes the lowest byte first whatever the machine's own byte order: 258 becomes 02 01
// 00 00.
void PutU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char(value >> (8 * i) & 0xff));
}

// Moves the view past the four bytes, or leaves it as it was when fewer remain. The cast to
// unsigned char keeps a byte above 0x7f from being sign-extended over the higher bits.
bool TakeU32(std::string_view& in, uint32_t& value) {
    if (in.size() < 4) return false;
    value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(in[size_t(i)]);
    in.remove_prefix(4);
    return true;
}

DecodedContent Refused(std::string why) {
    return DecodedContent{{}, std::move(why)};
}

}  // namespace

std::string EncodeContent(const std::vector<store::NodeModel>& nodes) {
    std::string out;
    PutU32(out, uint32_t(nodes.size()));
    for (const store::NodeModel& node : nodes) {
        const std::string json = zumJsonLib::MustMarshalToString(node);
        PutU32(out, uint32_t(json.size()));
        out += json;
    }
    return out;
}

DecodedContent DecodeContent(std::string_view in) {
    uint32_t count = 0;
    if (!TakeU32(in, count)) return Refused("no node count");
    // Each record takes at least its length, so a count beyond that is damage
    // (and no room is reserved for it).
    if (count > in.size() / 4) return Refused("more nodes than bytes");
    DecodedContent out;
    out.Nodes.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        if (!TakeU32(in, length) || length > in.size())
            return Refused("a record runs past the end");
        store::NodeModel& node = out.Nodes.emplace_back();
        const std::string_view json = in.substr(0, length);
        // The record's view points into the caller's buffer, so it stays valid when the input
        // moves on.
        in.remove_prefix(length);
        if (zumErr::PanicToError([&] { zumJsonLib::MustUnmarshalIntoNew(json, node); })) {
            return Refused("a node record does not decode");
        }
        if (node.ManagerKey.empty()) return Refused("a node has no server key");
        if (node.NodeName.empty()) return Refused("a node has no name");
    }
    if (!in.empty()) return Refused("bytes after the last node");
    return out;
}

}  // namespace backup
