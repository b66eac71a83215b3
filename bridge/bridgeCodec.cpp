#include "bridgeCodec.h"

#include <algorithm>
#include <cstdlib>

namespace vmBridge {

CallBlock::~CallBlock() {
    std::free(data_);
}

zumRspLib::Reader& CallBlock::Call(CoreEntry entry) {
    // A call without arguments passes no block at all; the core allocates one.
    if (args_.Data() != nullptr) args_.HandBack(&data_, &size_);
    entry(&data_, &size_);
    return result_.emplace(data_, size_);
}

void WriteNodeModel(zumRspLib::Writer& w, const NodeModel& node) {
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

NodeModel ReadNodeModel(zumRspLib::Reader& r) {
    // Each text is copied once, from the block straight into its field.
    NodeModel node;
    node.ManagerKey = r.ReadStringUTF8View();
    node.NodeKey = r.ReadStringUTF8View();
    node.NodeName = r.ReadStringUTF8View();
    node.NodeIp = r.ReadStringUTF8View();
    node.Public = r.ReadBool();
    node.Active = r.ReadBool();
    node.UpdateTime = r.ReadStringUTF8View();
    node.CreateTime = r.ReadStringUTF8View();
    node.IsSelected = r.ReadBool();
    return node;
}

std::optional<NodeModel> ReadOptionalNodeModel(zumRspLib::Reader& r) {
    if (!r.ReadBool()) return std::nullopt;
    return ReadNodeModel(r);
}

std::vector<NodeModel> ReadNodeModelList(zumRspLib::Reader& r) {
    int64_t count = r.ReadInt();
    std::vector<NodeModel> nodes;
    // A wrong count fails on the first read past the block; the cap keeps it
    // from asking for a huge reservation first.
    if (count > 0) nodes.reserve(static_cast<size_t>(std::min<int64_t>(count, 1 << 16)));
    for (int64_t i = 0; i < count; ++i)
        nodes.push_back(ReadNodeModel(r));  // moved in: the texts are not copied again
    return nodes;
}

AddServerErrorInfo ReadAddServerErrorInfo(zumRspLib::Reader& r) {
    AddServerErrorInfo info;
    info.ErrType = r.ReadStringUTF8();
    info.ErrContent = r.ReadStringUTF8();
    info.networkError = r.ReadBool();
    return info;
}

RefereshInfo ReadRefereshInfo(zumRspLib::Reader& r) {
    RefereshInfo info;
    info.success = r.ReadBool();
    info.updateTime = r.ReadStringUTF8();
    info.networkError = r.ReadBool();
    info.status = r.ReadBool();
    info.Public = r.ReadBool();
    info.Msg = r.ReadStringUTF8();
    return info;
}

GetNodeInfo ReadGetNodeInfo(zumRspLib::Reader& r) {
    GetNodeInfo info;
    info.NodeKey = r.ReadStringUTF8();
    info.NodeIp = r.ReadStringUTF8();
    info.ErrInfo = r.ReadStringUTF8();
    info.networkError = r.ReadBool();
    return info;
}

KeyInfo ReadKeyInfo(zumRspLib::Reader& r) {
    KeyInfo info;
    info.Msg = r.ReadStringUTF8();
    info.Nodekey = r.ReadStringUTF8();
    info.networkError = r.ReadBool();
    return info;
}

ReleseInfo ReadReleseInfo(zumRspLib::Reader& r) {
    ReleseInfo info;
    info.NeedUpdate = r.ReadBool();
    info.ZipDownloadUrl = r.ReadStringUTF8();
    info.CurrentVersion = r.ReadStringUTF8();
    info.CurrentReleaseDate = r.ReadStringUTF8();
    info.CurrentCid = r.ReadStringUTF8();
    info.LatestVersion = r.ReadStringUTF8();
    info.LatestReleaseDate = r.ReadStringUTF8();
    info.LatestCid = r.ReadStringUTF8();
    info.ReleaseNote = r.ReadStringUTF8();
    info.ErrMsg = r.ReadStringUTF8();
    return info;
}

}  // namespace vmBridge
