/*
 * Looks up time zone names and checks the country codes returned for them. kTellingRows pins whole
 * lists including their order, and the other tests cover names that must find nothing, the shape
 * of the codes, and first use from several threads.
 */
#include "zumCountryData/zumCountryData.h"

#include <gtest/gtest.h>

#include <cctype>
#include <thread>
#include <vector>

namespace {

using Codes = std::vector<std::string>;

struct Row {
    const char* zone;
    Codes countries;
};

// The order within a row counts, because vectors are compared element by element. The rows mix
// long and single lists with older aliases such as US/Central.
const Row kTellingRows[] = {
    {"Africa/Abidjan", {"CI", "BF", "GM", "GN", "ML", "MR", "SH", "SL", "SN", "ST", "TG"}},
    {"Africa/Accra", {"GH"}},
    {"Africa/Khartoum", {"SD", "SS"}},
    {"Asia/Shanghai", {"CN"}},
    {"Asia/Urumqi", {"CN"}},
    {"Asia/Chongqing", {"CN"}},
    {"Asia/Hong_Kong", {"HK"}},
    {"Asia/Taipei", {"TW"}},
    {"Asia/Pyongyang", {"KP"}},
    {"Asia/Damascus", {"SY"}},
    {"US/Central", {"US"}},
    {"US/Pacific", {"US"}},
};

}  // namespace

TEST(CountryData, TellingRowsGiveTheirCountriesInOrder) {
    for (const Row& row : kTellingRows) {
        EXPECT_EQ(zumCountryData::GetCountryListByTimeZoneName(row.zone), row.countries)
            << row.zone;
    }
}

TEST(CountryData, ZonesOutsideTheTableGiveNoCountry) {
    // Names must match exactly: different case, a trailing slash or a trailing newline is enough
    // to find nothing.
    for (const char* zone : {"Etc/UTC", "UTC", "", "Europe/Atlantis", "africa/abidjan",
                             "Africa/Abidjan/", "Africa/Abidjan\n"}) {
        EXPECT_TRUE(zumCountryData::GetCountryListByTimeZoneName(zone).empty()) << zone;
    }
}

TEST(CountryData, CoversTheZoneTablesWithWellFormedCodes) {
    // zone.tab alone lists over 400 zones; a short table means the generator lost rows.
    EXPECT_GT(zumCountryData::TimeZoneCount(), 400u);
    for (const char* zone : {"Europe/Berlin", "Europe/Oslo", "America/New_York", "Australia/Sydney",
                             "Europe/Simferopol"}) {
        const Codes& codes = zumCountryData::GetCountryListByTimeZoneName(zone);
        // Without this check an empty list would pass, because the loop below would have nothing
        // to test.
        ASSERT_FALSE(codes.empty()) << zone;
        for (const std::string& c : codes) {
            EXPECT_EQ(c.size(), 2u) << zone;
            // isupper is undefined for negative values, so each char is made unsigned first.
            EXPECT_TRUE(std::isupper(uint8_t(c[0])) && std::isupper(uint8_t(c[1]))) << zone;
        }
    }
    // zone1970.tab's order wins where zone.tab names another country first.
    EXPECT_EQ(zumCountryData::GetCountryListByTimeZoneName("Europe/Simferopol").front(), "RU");
}

TEST(CountryData, ConcurrentFirstCallsSeeOneTable) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes its own slot and no lock is needed.
    // The index is captured by value because the loop keeps changing it.
    std::vector<const Codes*> seen(8);
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back(
            [&, i] { seen[i] = &zumCountryData::GetCountryListByTimeZoneName("Asia/Taipei"); });
    }
    for (auto& t : threads)
        t.join();
    for (const Codes* codes : seen) {
        // Compares addresses, not contents: every thread must get a reference into the same table,
        // and it must stay valid after the call.
        EXPECT_EQ(codes, seen[0]);
        EXPECT_EQ(*codes, Codes{"TW"});
    }
}
