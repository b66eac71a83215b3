#include "store/diskAlert.h"
#include "store/store.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace store {
namespace {

std::atomic<void (*)(const char*)> alertHandler{nullptr};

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

}  // namespace store
