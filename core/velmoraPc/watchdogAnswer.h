// Decoding of the watchdog's JSON answers: the key answer {"ConnectKey":"..."}
// and the public-state answer {"IsPublic":true}. Member names are compared
// exactly; null gives the empty key or the flag off; errors carry the
// decoder's message and nothing is thrown.
#pragma once

#include <string>
#include <string_view>

#include "zumErr/zumErr.h"

namespace velmoraPc {

struct WatchdogKeyResult {
    std::string ConnectKey;
    zumErr::Err Err;
};

struct WatchdogPublicResult {
    bool IsPublic = false;
    zumErr::Err Err;
};

WatchdogKeyResult DecodeKeyAnswer(std::string_view body);
WatchdogPublicResult DecodePublicStateAnswer(std::string_view body);

}  // namespace velmoraPc
