// One provider node as the node store keeps it: a JSON object under its
// server key text in key group k1ServerRecord.
#pragma once

#include <string>
#include <tuple>

#include "zumJsonLib/zumJsonLib.h"

namespace store {

struct NodeModel {
    std::string ManagerKey;  // the pasted server key text; the record's key
    std::string NodeKey;     // the connection key handed to VPN users
    std::string NodeName;    // never empty once stored
    std::string NodeIp;
    bool Public = false;
    bool Active = false;
    std::string UpdateTime;  // time texts
    std::string CreateTime;
    bool IsSelected = false;

    bool operator==(const NodeModel&) const = default;
};

// The JSON keys, in the order they are written.
constexpr auto JsonFields(zumJsonLib::RecordTag<NodeModel>) {
    using zumJsonLib::Field;
    return std::tuple{
        Field{"ManagerKey", &NodeModel::ManagerKey}, Field{"NodeKey", &NodeModel::NodeKey},
        Field{"NodeName", &NodeModel::NodeName},     Field{"NodeIp", &NodeModel::NodeIp},
        Field{"Public", &NodeModel::Public},         Field{"Active", &NodeModel::Active},
        Field{"UpdateTime", &NodeModel::UpdateTime}, Field{"CreateTime", &NodeModel::CreateTime},
        Field{"IsSelected", &NodeModel::IsSelected},
    };
}

}  // namespace store
