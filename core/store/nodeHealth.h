// The outcome of the last check of one node's watchdog: a JSON object under
// the node's server key text in key group k1NodeHealth, beside its record.
// Kept apart from NodeModel so that the node record keeps its fields.
#pragma once

#include <string>
#include <tuple>

#include "zumJsonLib/zumJsonLib.h"

namespace store {

struct NodeHealth {
    bool Reachable = false;  // the watchdog answered the check
    std::string CheckedAt;   // time text of the check
    std::string Error;       // why it did not answer; empty when it did

    bool operator==(const NodeHealth&) const = default;
};

constexpr auto JsonFields(zumJsonLib::RecordTag<NodeHealth>) {
    using zumJsonLib::Field;
    return std::tuple{
        Field{"Reachable", &NodeHealth::Reachable},
        Field{"CheckedAt", &NodeHealth::CheckedAt},
        Field{"Error", &NodeHealth::Error},
    };
}

}  // namespace store
