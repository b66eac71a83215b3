// The disk-storage alert: the way the core ends the process after a storage
// failure that has no result channel. Its handler is set through store.h.
#pragma once

#include <string_view>

namespace store {

// Does nothing for an empty text. Otherwise shows the alert (through the
// handler, else on standard error) and ends the process with status 1. A
// thread that holds a core lock (coreLocks.h) gets the call back at once: the
// alert is raised when it lets go of its last core lock, and until then the
// store writes nothing more for it.
void showScriptAlertMsg(std::string_view errText);

// Whether this thread found a storage failure whose alert waits for its locks
// to be let go. Store writes check it, so an operation that failed half-way
// stops writing, as it did when the alert ended the process on the spot.
bool DiskAlertDeferred() noexcept;

// What a write refused for that reason gives back; no one sees it, the
// process ends first.
inline constexpr std::string_view kNotWrittenAfterFailure =
    "[store] not written: a storage failure is being reported";

}  // namespace store
