#include "zumTime/zumTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono;

// 2020-03-14 10:05:59 UTC.
const system_clock::time_point kPiDay = sys_days(2020y / March / 14) + 10h + 5min + 59s;

struct FormatCase {
    system_clock::time_point t;
    zumTime::Zone zone;
    std::string want;
};

}  // namespace

TEST(FormatMysqlMinuteInTz, WritesTheOffsetForEachKindOfZone) {
    const std::vector<FormatCase> cases = {
        {kPiDay, {"UTC", 0}, "2020-03-14 10:05 (UTC)"},
        {kPiDay, {"UTC8", 8 * 3600}, "2020-03-14 18:05 (UTC+08:00)"},
        {kPiDay, {"west", -5 * 3600}, "2020-03-14 05:05 (UTC-05:00)"},
        {kPiDay, {"india", 5 * 3600 + 30 * 60}, "2020-03-14 15:35 (UTC+05:30)"},
        {kPiDay, {"newfoundland", -(3 * 3600 + 30 * 60)}, "2020-03-14 06:35 (UTC-03:30)"},
        // Seconds of the offset are not written but do move the clock.
        {kPiDay, {"odd", 45 * 60 + 1}, "2020-03-14 10:51 (UTC+00:45)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zumTime::FormatMysqlMinuteInTz(c.t, c.zone), c.want) << c.zone.name;
    }
}

TEST(FormatMysqlMinuteInTz, CrossesDateMonthAndYearBoundaries) {
    const std::vector<FormatCase> cases = {
        // 16:30 UTC on New Year's Eve is already next year in UTC+8.
        {sys_days(2019y / December / 31) + 16h + 30min, zumTime::GetUtc8Zone(),
         "2020-01-01 00:30 (UTC+08:00)"},
        // Early on the 1st of March in UTC is still February 29th in a leap year further west.
        {sys_days(2020y / March / 1) + 2h, {"west", -3 * 3600}, "2020-02-29 23:00 (UTC-03:00)"},
        // Before 1970 the minute is still cut towards the past.
        {sys_days(1969y / December / 31) + 23h + 59min + 59s + 500ms,
         {"UTC", 0},
         "1969-12-31 23:59 (UTC)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zumTime::FormatMysqlMinuteInTz(c.t, c.zone), c.want) << c.want;
    }
}

TEST(DefaultTimeZone, IsTheOneUtc8Zone) {
    const zumTime::Zone& zone = zumTime::GetDefaultTimeZone();
    EXPECT_EQ(&zone, &zumTime::GetUtc8Zone());
    EXPECT_EQ(zone.name, "UTC8");
    EXPECT_EQ(zone.offsetSeconds, 8 * 3600);
}

TEST(DefaultTimeZone, IgnoresTheComputersOwnZone) {
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    ::setenv("TZ", "America/New_York", 1);
    ::tzset();
    std::string text = zumTime::FormatMysqlMinuteInTz(kPiDay, zumTime::GetDefaultTimeZone());
    if (old) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
    EXPECT_EQ(text, "2020-03-14 18:05 (UTC+08:00)");
}
