#include "store/diskAlert.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "store/coreLocks.h"
#include "store/store.h"

namespace store {
namespace {

std::atomic<void (*)(const char*)> alertHandler{nullptr};

// Per thread: how many core locks it holds, and the alert found meanwhile
// (the first; what fails after it in the same operation adds nothing).
thread_local int heldCoreLocks = 0;
thread_local std::string deferredAlert;

[[noreturn]] void RaiseAlert(const std::string& message) {
    if (auto handler = alertHandler.load()) {
        handler(message.c_str());
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    std::fflush(nullptr);
    // A storage failure must not look like a clean exit. _Exit: background
    // calls may still be using the store, so nothing is torn down under them.
    std::_Exit(1);
}

}  // namespace

void SetDiskAlertHandler(void (*handler)(const char* message)) {
    alertHandler.store(handler);
}

void showScriptAlertMsg(std::string_view errText) {
    if (errText.empty()) return;
    std::string message =
        "Something went wrong with disk storage. Please try to fix this hard disk problem reopen "
        "the app.";
    message += errText;
    if (heldCoreLocks == 0) RaiseAlert(message);
    if (deferredAlert.empty()) deferredAlert = std::move(message);
}

bool DiskAlertDeferred() noexcept {
    return !deferredAlert.empty();
}

CoreLockHold::CoreLockHold() noexcept {
    ++heldCoreLocks;
}

CoreLockHold::~CoreLockHold() {
    if (--heldCoreLocks == 0 && !deferredAlert.empty())
        RaiseAlert(std::exchange(deferredAlert, {}));
}

}  // namespace store
