// Packing of the bridge records into the record encoding, field by field in
// record order. The core reads only NodeModel (the argument of AddServer); it
// writes every result record.
#pragma once

#include <optional>
#include <vector>

#include "rsp/BridgeRecords.h"
#include "store/nodeModel.h"
#include "zumRspLib/zumRspLib.h"

namespace rsp {

void _zumRsp_Marshal_NodeModel(zumRspLib::Writer& w, const store::NodeModel& node);
void _zumRsp_Marshal_AddServerErrorInfo(zumRspLib::Writer& w, const AddServerErrorInfo& info);
void _zumRsp_Marshal_RefereshInfo(zumRspLib::Writer& w, const RefereshInfo& info);
void _zumRsp_Marshal_GetNodeInfo(zumRspLib::Writer& w, const GetNodeInfo& info);
void _zumRsp_Marshal_KeyInfo(zumRspLib::Writer& w, const KeyInfo& info);
void _zumRsp_Marshal_ReleseInfo(zumRspLib::Writer& w, const ReleseInfo& info);

// Throws zumErr::Error when the block ends before the record does.
store::NodeModel _zumRsp_Unmarshal_NodeModel(zumRspLib::Reader& r);

// GetSelectedNode: a presence flag, then the record only when present.
void MarshalOptionalNodeModel(zumRspLib::Writer& w, const std::optional<store::NodeModel>& node);
// GetNodeList: the count, then the records in list order.
void MarshalNodeModelList(zumRspLib::Writer& w, const std::vector<store::NodeModel>& nodes);

// The same bytes, packed while the nodes are read: the count goes first but is
// known only at the end, so it is written as zero and set by Finish.
class NodeModelListPacking {
  public:
    explicit NodeModelListPacking(zumRspLib::Writer& w);
    NodeModelListPacking(const NodeModelListPacking&) = delete;
    NodeModelListPacking& operator=(const NodeModelListPacking&) = delete;

    void Add(const store::NodeModel& node);
    // Sets the count of the records added.
    void Finish();
    // Drops the records added: what is left is the empty list.
    void Drop();

  private:
    zumRspLib::Writer& w_;
    size_t countAt_;
    int64_t count_ = 0;
};

}  // namespace rsp
