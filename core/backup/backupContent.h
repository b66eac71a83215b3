// What a backup seals: the node records, each as the JSON text the store
// keeps, framed by little-endian lengths:
//   u32 count, then count times (u32 length, that many bytes of JSON).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/nodeModel.h"

namespace backup {

std::string EncodeContent(const std::vector<store::NodeModel>& nodes);

struct DecodedContent {
    std::vector<store::NodeModel> Nodes;
    std::string Err;  // empty when every record was read
};
// Refuses a frame that runs past the end or leaves bytes after it, a record
// that does not decode, and a node without a server key or a name.
DecodedContent DecodeContent(std::string_view content);

}  // namespace backup
