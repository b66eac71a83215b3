// Archives come from the network: any bytes must end in entries or in a
// zumErr::Error, never in a crash, a hang or unbounded memory.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "zumErr/zumErr.h"
#include "zumZip/zumZip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        zumZip::MustZipUnarchiveToFileList(
            std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const zumErr::Error&) {
    }
    return 0;
}
