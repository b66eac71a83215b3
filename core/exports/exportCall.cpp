#include "exports/exportCall.h"

#include <mutex>

#include "store/store.h"
#include "zumLog/zumLog.h"

namespace velmoraExports {
namespace {

std::once_flag startOnce;  // the core's start: opening the node database

}  // namespace

void WaitForStart() {
    // call_once blocks every other caller until the first one has returned;
    // a start that throws leaves the flag unset, so the next call tries again.
    std::call_once(startOnce, [] { store::InitServerDb(); });
}

std::string ReportEntryFailure(const char* operation, const char* errorText) {
    std::string text = "[" + std::string(operation) + "] " + errorText;
    zumLog::Log("[velmoraExports] entry failed:", text);
    return text;
}

void HandBackResult(uint8_t** data, int64_t* size,
                    const std::function<void(zumRspLib::Writer&)>& writeResult) noexcept {
    std::optional<zumRspLib::Writer> w;
    if (*size >= 0 && (*data != nullptr || *size == 0)) {
        w.emplace(*data, *size);
    } else {
        // The caller's block cannot be written over safely: it keeps it and
        // gets a fresh one.
        w.emplace();
    }
    writeResult(*w);
    w->HandBack(data, size);
}

}  // namespace velmoraExports
