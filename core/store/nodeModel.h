// One provider node as the node store keeps it: a JSON object under its
// server key text in key group k1ServerRecord. It is the bridge's NodeModel
// record: the JSON keys are its field names, written in its field order.
#pragma once

#include "BridgeRecords.h"
#include "zumJsonLib/zumJsonLib.h"

namespace rsp {

constexpr auto JsonFields(zumJsonLib::RecordTag<NodeModel>) {
    return RecordFields(RecordTag<NodeModel>{});
}

}  // namespace rsp

namespace store {

using rsp::NodeModel;

}  // namespace store
