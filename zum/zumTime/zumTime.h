// Time texts of node records: minute precision in a fixed-offset zone, with
// the offset written after them, e.g. "2020-03-14 18:05 (UTC+08:00)".
#pragma once

#include <chrono>
#include <string>

namespace zumTime {

// A zone with one fixed offset east of UTC and no daylight saving.
struct Zone {
    std::string name;
    int offsetSeconds = 0;
};

// "UTC8", +8 hours; built once.
const Zone& GetUtc8Zone();
// The zone every time text of the application is written in: GetUtc8Zone().
const Zone& GetDefaultTimeZone();

// "YYYY-MM-DD hh:mm (UTC+hh:mm)", " (UTC)" for a zero offset; seconds are cut off.
std::string FormatMysqlMinuteInTz(std::chrono::system_clock::time_point t, const Zone& zone);

}  // namespace zumTime
