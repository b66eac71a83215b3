/*
 * Tests the two region checks of guide: one takes a country code, the other takes no argument and
 * is steered here through TZ. A blocked zone must give false, while a zone that is unknown or has
 * no country must give true.
 */
#include "guide/guide.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets TZ for one test and puts the old value back.
class ScopedTz {
  public:
    explicit ScopedTz(const char* zone) {
        // Copied at once, because the setenv below may invalidate the pointer from getenv.
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
    }
    ~ScopedTz() {
        // An empty old_ means TZ was not set at all, which differs from set to "", so it is
        // removed again.
        if (old_) {
            ::setenv("TZ", old_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
    }
    ScopedTz(const ScopedTz&) = delete;
    ScopedTz& operator=(const ScopedTz&) = delete;

  private:
    std::optional<std::string> old_;
};

TEST(RegionCheck, BlockedCodesAreExactAndUpperCase) {
    for (const char* code : {"KP", "SD", "CN", "SY"})
        EXPECT_TRUE(guide::IsBlockedCountryCode(code)) << code;
    for (const char* code : {"", "cn", "Cn", "CNN", "C", "US", "HK", "TW", "SS"})
        EXPECT_FALSE(guide::IsBlockedCountryCode(code)) << code;
}

TEST(RegionCheck, ZoneOfABlockedCountryGetsNoNodeCreation) {
    for (const char* zone : {"Asia/Pyongyang", "Africa/Khartoum", "Asia/Shanghai", "Asia/Urumqi",
                             "Asia/Chongqing", "Asia/Damascus", ":Asia/Shanghai"}) {
        ScopedTz tz(zone);
        EXPECT_FALSE(guide::CheckTimeZoneValid()) << zone;
    }
}

TEST(RegionCheck, OtherAndUnknownZonesAreAllowed) {
    for (const char* zone : {"Europe/Berlin", "Asia/Hong_Kong", "Asia/Taipei", "Africa/Juba",
                             "Etc/UTC", "UTC0", "Not/AZone"}) {
        ScopedTz tz(zone);
        EXPECT_TRUE(guide::CheckTimeZoneValid()) << zone;
    }
}

}  // namespace
