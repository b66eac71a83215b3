// Packing of the bridge records on the core side. The records and their field
// order are in BridgeRecords.h, shared with the window side; here are the
// record writers and reader under the names the table's entries use, and the
// two shapes built from NodeModel (maybe absent, list). The core reads only
// NodeModel (the argument of AddServer); it writes every result record.
#pragma once

#include <optional>
#include <vector>

#include "BridgeRecords.h"
#include "zumRspLib/zumRspLib.h"

namespace rsp {

inline constexpr auto& _zumRsp_Marshal_NodeModel = WriteRecord<NodeModel>;
inline constexpr auto& _zumRsp_Marshal_AddServerErrorInfo = WriteRecord<AddServerErrorInfo>;
inline constexpr auto& _zumRsp_Marshal_RefereshInfo = WriteRecord<RefereshInfo>;
inline constexpr auto& _zumRsp_Marshal_GetNodeInfo = WriteRecord<GetNodeInfo>;
inline constexpr auto& _zumRsp_Marshal_KeyInfo = WriteRecord<KeyInfo>;
inline constexpr auto& _zumRsp_Marshal_ReleseInfo = WriteRecord<ReleseInfo>;
// Throws zumErr::Error when the block ends before the record does.
inline constexpr auto& _zumRsp_Unmarshal_NodeModel = ReadRecord<NodeModel>;

// GetSelectedNode: a presence flag, then the record only when present.
void MarshalOptionalNodeModel(zumRspLib::Writer& w, const std::optional<NodeModel>& node);
// GetNodeList: the count, then the records in list order.
void MarshalNodeModelList(zumRspLib::Writer& w, const std::vector<NodeModel>& nodes);

// The same bytes, packed while the nodes are read: the count goes first but is
// known only at the end, so it is written as zero and set by Finish.
class NodeModelListPacking {
  public:
    explicit NodeModelListPacking(zumRspLib::Writer& w);
    NodeModelListPacking(const NodeModelListPacking&) = delete;
    NodeModelListPacking& operator=(const NodeModelListPacking&) = delete;

    void Add(const NodeModel& node);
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
