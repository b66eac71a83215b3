// Arbitrary blocks handed to the bridge readers: every read must stay inside
// the block or fail with zumErr::Error, and a node that does read back must
// pack and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "rsp/RecordMarshal.h"

namespace {

void CheckNodeRoundTrip(const rsp::NodeModel& node) {
    zumRspLib::Writer w;
    rsp::_zumRsp_Marshal_NodeModel(w, node);
    uint8_t* data = nullptr;
    int64_t size = 0;
    w.HandBack(&data, &size);
    zumRspLib::Reader r(data, size);
    if (!(rsp::_zumRsp_Unmarshal_NodeModel(r) == node)) std::abort();
    std::free(data);
}

}  // namespace

// The first byte picks the order of reads (two bits per read), the rest is the block.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    uint8_t script = data[0];
    zumRspLib::Reader r(data + 1, static_cast<int64_t>(size - 1));
    try {
        for (int step = 0; step < 64; ++step) {
            switch ((script >> (2 * (step % 4))) & 3) {
                case 0:
                    r.ReadStringUTF8();
                    break;
                case 1:
                    r.ReadBool();
                    break;
                case 2:
                    r.ReadInt();
                    break;
                default:
                    CheckNodeRoundTrip(rsp::_zumRsp_Unmarshal_NodeModel(r));
                    break;
            }
        }
    } catch (const zumErr::Error&) {
    }
    return 0;
}
