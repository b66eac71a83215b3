// Time texts of node records: minute precision in the fixed zone UTC+8, e.g.
// "2020-03-14 18:05 (UTC+08:00)", whatever the computer's own zone.
#pragma once

#include <chrono>
#include <string>

namespace store {

// GetNowTimeText, the one the rest of the core uses, is in store.h.
std::string FormatTimeText(std::chrono::system_clock::time_point t);

}  // namespace store
