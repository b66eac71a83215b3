#include "exports/exportCall.h"

#include "store/store.h"
#include "zumLog/zumLog.h"

namespace velmoraExports {

void WaitForStart() {
    // InitServerDb opens once and makes concurrent callers wait for it. Not
    // under a once-flag of its own: a failed open shows the alert, which may
    // wait for the main thread, and the main thread may be a caller waiting here.
    store::InitServerDb();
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
