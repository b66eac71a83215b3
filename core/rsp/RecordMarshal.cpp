/*
 * Packs a node that may be absent, and lists of nodes taken whole from a vector or added one at a
 * time with the count filled in last.
 */
#include "rsp/RecordMarshal.h"

namespace rsp {

void MarshalOptionalNodeModel(zumRspLib::Writer& w, const std::optional<NodeModel>& node) {
    w.WriteBool(node.has_value());
    if (node) _zumRsp_Marshal_NodeModel(w, *node);
}

void MarshalNodeModelList(zumRspLib::Writer& w, const std::vector<NodeModel>& nodes) {
    w.WriteInt(static_cast<int64_t>(nodes.size()));
    for (const auto& node : nodes)
        _zumRsp_Marshal_NodeModel(w, node);
}

NodeModelListPacking::NodeModelListPacking(zumRspLib::Writer& w) : w_(w) {
    w_.WriteInt(0);
    // WriteInt must take exactly 8 bytes here: Finish and Drop go back to this position to
    // overwrite the zero.
    countAt_ = w_.Pos() - 8;
}

void NodeModelListPacking::Add(const NodeModel& node) {
    _zumRsp_Marshal_NodeModel(w_, node);
    ++count_;
}

void NodeModelListPacking::Finish() {
    w_.SetIntAt(countAt_, count_);
}

void NodeModelListPacking::Drop() {
    w_.Truncate(countAt_ + 8);
    count_ = 0;
    w_.SetIntAt(countAt_, 0);
}

}  // namespace rsp
