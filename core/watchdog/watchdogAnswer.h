// Decoding of the watchdog's JSON answers: the key answer {"ConnectKey":"..."}
// and the public-state answer {"IsPublic":true}. Member names are compared
// exactly; null gives the empty key or the flag off; errors carry the
// decoder's message and nothing is thrown.
#pragma once

#include <string_view>

#include "watchdog/watchdog.h"

namespace watchdog {

WatchdogKeyResult DecodeKeyAnswer(std::string_view body);
WatchdogPublicResult DecodePublicStateAnswer(std::string_view body);

}  // namespace watchdog
