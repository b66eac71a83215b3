// The disk-storage alert: the way the core ends the process after a storage
// failure that has no result channel. Its handler is set through store.h.
#pragma once

#include <string_view>

namespace store {

// Does nothing for an empty text. Otherwise shows the alert (through the
// handler, else on standard error) and ends the process with status 1.
void showScriptAlertMsg(std::string_view errText);

}  // namespace store
