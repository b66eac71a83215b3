// The disk-storage alert: the way the core ends the process after a storage
// failure that has no result channel.
#pragma once

#include <string_view>

namespace velmoraPc {

// The window layer registers a handler that shows the message modally and
// returns once the user has closed it; nullptr unregisters.
void SetDiskAlertHandler(void (*handler)(const char* message));

// Does nothing for an empty text. Otherwise shows the alert (through the
// handler, else on standard error) and ends the process with status 1.
void showScriptAlertMsg(std::string_view errText);

}  // namespace velmoraPc
