// The node record as it crosses the bridge: the nine fields of a stored node,
// in packing order. Kept field for field equal to the node store's record so
// the two can be swapped one for the other.
#pragma once

#include <string>

namespace rsp {

struct NodeModel {
    std::string ManagerKey;
    std::string NodeKey;
    std::string NodeName;
    std::string NodeIp;
    bool Public = false;
    bool Active = false;
    std::string UpdateTime;
    std::string CreateTime;
    bool IsSelected = false;

    bool operator==(const NodeModel&) const = default;
};

}  // namespace rsp
