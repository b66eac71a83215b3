/*
 * A time point becomes minute-precision text by shifting it by the zone's offset and splitting the
 * result into date and clock. The same offset is then written in brackets.
 */
#include "zumTime/zumTime.h"

#include <cstdio>
#include <cstdlib>

namespace zumTime {
namespace {

std::string FormatOffset(int offsetSeconds) {
    if (offsetSeconds == 0) return "UTC";
    char sign = offsetSeconds < 0 ? '-' : '+';
    // The sign is taken separately so the parts stay positive: -12600 gives 210 minutes, hence
    // "UTC-03:30".
    int minutes = std::abs(offsetSeconds) / 60;
    char buf[32];
    std::snprintf(buf, sizeof buf, "UTC%c%02d:%02d", sign, minutes / 60, minutes % 60);
    return buf;
}

}  // namespace

const Zone& GetUtc8Zone() {
    static const Zone zone{"UTC8", 8 * 60 * 60};
    return zone;
}

const Zone& GetDefaultTimeZone() {
    return GetUtc8Zone();
}

std::string FormatMysqlMinuteInTz(std::chrono::system_clock::time_point t, const Zone& zone) {
    using namespace std::chrono;
    // Floor, not truncation, so times before 1970 still land in the right minute.
    auto local = floor<minutes>(t + seconds(zone.offsetSeconds));
    // Flooring to the day keeps the clock between 00:00 and 23:59: 30 seconds before 1970 in UTC
    // prints 1969-12-31 23:59.
    auto day = floor<days>(local);
    year_month_day date(day);
    hh_mm_ss clock(local - day);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d (%s)", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
                  int(clock.minutes().count()), FormatOffset(zone.offsetSeconds).c_str());
    return buf;
}

}  // namespace zumTime
