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

std::optional<NodeModel> ReadOptionalNodeModel(zumRspLib::Reader& r) {
    if (!r.ReadBool()) return std::nullopt;
    return rsp::ReadRecord<NodeModel>(r);
}

std::vector<NodeModel> ReadNodeModelList(zumRspLib::Reader& r) {
    int64_t count = r.ReadInt();
    std::vector<NodeModel> nodes;
    // A wrong count fails on the first read past the block; the cap keeps it
    // from asking for a huge reservation first.
    if (count > 0) nodes.reserve(static_cast<size_t>(std::min<int64_t>(count, 1 << 16)));
    for (int64_t i = 0; i < count; ++i)
        nodes.push_back(rsp::ReadRecord<NodeModel>(r));  // moved in: the texts are not copied again
    return nodes;
}

}  // namespace vmBridge
