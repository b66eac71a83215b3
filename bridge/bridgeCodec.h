// The window side of one call: the block that carries the arguments to a core
// entry and the result back, and the readers of NodeModel's shapes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "VelmoraBridge.h"
#include "zumRspLib/zumRspLib.h"

namespace vmBridge {

using CoreEntry = void (*)(uint8_t** data, int64_t* size);

// One block for one call: the arguments are written into it, the core entry
// writes its result over them (maybe moving the block), the result is read and
// the block freed with the call.
class CallBlock {
  public:
    CallBlock() = default;
    ~CallBlock();
    CallBlock(const CallBlock&) = delete;
    CallBlock& operator=(const CallBlock&) = delete;

    zumRspLib::Writer& Args() { return args_; }
    // Calls the entry once; the reader reads the result from the start of the
    // block the entry handed back and lives as long as this object.
    zumRspLib::Reader& Call(CoreEntry entry);

  private:
    zumRspLib::Writer args_;  // allocates on the first write only
    uint8_t* data_ = nullptr;
    int64_t size_ = 0;
    std::optional<zumRspLib::Reader> result_;
};

// The two shapes built from NodeModel: maybe absent (GetSelectedNode) and a
// list (GetNodeList). Records themselves are read with rsp::ReadRecord.
std::optional<NodeModel> ReadOptionalNodeModel(zumRspLib::Reader& r);
std::vector<NodeModel> ReadNodeModelList(zumRspLib::Reader& r);

}  // namespace vmBridge
