/*
 * Turns time points into minute-precision text. The current-time variant goes through the same
 * formatter, so both share one layout and zone.
 */
#include "store/timeText.h"

#include "store/store.h"
#include "zumTime/zumTime.h"

namespace store {

std::string FormatTimeText(std::chrono::system_clock::time_point t) {
    return zumTime::FormatMysqlMinuteInTz(t, zumTime::GetDefaultTimeZone());
}

std::string GetNowTimeText() {
    return FormatTimeText(std::chrono::system_clock::now());
}

}  // namespace store
