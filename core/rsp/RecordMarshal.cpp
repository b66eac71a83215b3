#include "rsp/RecordMarshal.h"

namespace rsp {

void _zumRsp_Marshal_NodeModel(zumRspLib::Writer& w, const store::NodeModel& node) {
    w.WriteStringUTF8(node.ManagerKey);
    w.WriteStringUTF8(node.NodeKey);
    w.WriteStringUTF8(node.NodeName);
    w.WriteStringUTF8(node.NodeIp);
    w.WriteBool(node.Public);
    w.WriteBool(node.Active);
    w.WriteStringUTF8(node.UpdateTime);
    w.WriteStringUTF8(node.CreateTime);
    w.WriteBool(node.IsSelected);
}

store::NodeModel _zumRsp_Unmarshal_NodeModel(zumRspLib::Reader& r) {
    store::NodeModel node;
    node.ManagerKey = r.ReadStringUTF8();
    node.NodeKey = r.ReadStringUTF8();
    node.NodeName = r.ReadStringUTF8();
    node.NodeIp = r.ReadStringUTF8();
    node.Public = r.ReadBool();
    node.Active = r.ReadBool();
    node.UpdateTime = r.ReadStringUTF8();
    node.CreateTime = r.ReadStringUTF8();
    node.IsSelected = r.ReadBool();
    return node;
}

void _zumRsp_Marshal_AddServerErrorInfo(zumRspLib::Writer& w, const AddServerErrorInfo& info) {
    w.WriteStringUTF8(info.ErrType);
    w.WriteStringUTF8(info.ErrContent);
    w.WriteBool(info.networkError);
}

void _zumRsp_Marshal_RefereshInfo(zumRspLib::Writer& w, const RefereshInfo& info) {
    w.WriteBool(info.success);
    w.WriteStringUTF8(info.updateTime);
    w.WriteBool(info.networkError);
    w.WriteBool(info.status);
    w.WriteBool(info.Public);
    w.WriteStringUTF8(info.Msg);
}

void _zumRsp_Marshal_GetNodeInfo(zumRspLib::Writer& w, const GetNodeInfo& info) {
    w.WriteStringUTF8(info.NodeKey);
    w.WriteStringUTF8(info.NodeIp);
    w.WriteStringUTF8(info.ErrInfo);
    w.WriteBool(info.networkError);
}

void _zumRsp_Marshal_KeyInfo(zumRspLib::Writer& w, const KeyInfo& info) {
    w.WriteStringUTF8(info.Msg);
    w.WriteStringUTF8(info.Nodekey);
    w.WriteBool(info.networkError);
}

void _zumRsp_Marshal_ReleseInfo(zumRspLib::Writer& w, const ReleseInfo& info) {
    w.WriteBool(info.NeedUpdate);
    w.WriteStringUTF8(info.ZipDownloadUrl);
    w.WriteStringUTF8(info.CurrentVersion);
    w.WriteStringUTF8(info.CurrentReleaseDate);
    w.WriteStringUTF8(info.CurrentCid);
    w.WriteStringUTF8(info.LatestVersion);
    w.WriteStringUTF8(info.LatestReleaseDate);
    w.WriteStringUTF8(info.LatestCid);
    w.WriteStringUTF8(info.ReleaseNote);
    w.WriteStringUTF8(info.ErrMsg);
}

void MarshalOptionalNodeModel(zumRspLib::Writer& w, const std::optional<store::NodeModel>& node) {
    w.WriteBool(node.has_value());
    if (node) _zumRsp_Marshal_NodeModel(w, *node);
}

void MarshalNodeModelList(zumRspLib::Writer& w, const std::vector<store::NodeModel>& nodes) {
    w.WriteInt(static_cast<int64_t>(nodes.size()));
    for (const auto& node : nodes)
        _zumRsp_Marshal_NodeModel(w, node);
}

NodeModelListPacking::NodeModelListPacking(zumRspLib::Writer& w) : w_(w) {
    w_.WriteInt(0);
    countAt_ = w_.Pos() - 8;
}

void NodeModelListPacking::Add(const store::NodeModel& node) {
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
