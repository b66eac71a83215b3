/*
 * Renders time points as text to the minute in the default time zone, the current time included.
 */
#include "velmoraPc/timeText.h"

#include "zumTime/zumTime.h"

namespace velmoraPc {

std::string FormatTimeText(std::chrono::system_clock::time_point t) {
    return zumTime::FormatMysqlMinuteInTz(t, zumTime::GetDefaultTimeZone());
}

std::string GetNowTimeText() {
    return FormatTimeText(std::chrono::system_clock::now());
}

}  // namespace velmoraPc
