/*
 * Tests how the name of the system's time zone is found and how a country follows from it. The
 * resolver takes its inputs as a TimeZoneSources value, which the FakeSystem tests fill from a
 * temporary folder. The TZ text is tried first, then the timezone file, then the target of the
 * localtime link, and the answer is an empty name when none of them gives a zone. The last fixture
 * changes the real environment instead and puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/TempDir.h"
#include "zumDeviceInfo/deviceTimeZone.h"
#include "zumDeviceInfo/zumDeviceInfo.h"
#include "zumFile/zumFile.h"

namespace {

namespace fs = std::filesystem;
using zumDeviceInfo::detail::ResolveTimeZone;
using zumDeviceInfo::detail::TimeZoneSources;

// A fake system: a zoneinfo tree holding a few zones, /etc/timezone and /etc/localtime.
class FakeSystem : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* zone : {"Africa/Abidjan", "Asia/Taipei", "Europe/Berlin"}) {
            zumFile::MustWriteFileWithMkdir(dir_ / ("zoneinfo/" + std::string(zone)), "TZif");
        }
        // Neither this file nor the link exists yet, so a test that creates nothing runs with both
        // sources missing.
        sources_.etcTimezonePath = dir_ / "timezone";
        sources_.localtimePath = dir_ / "localtime";
        sources_.zoneinfoDir = dir_ / "zoneinfo";
    }
    void WriteEtcTimezone(const std::string& text) {
        zumFile::MustWriteFile(sources_.etcTimezonePath, text);
    }
    void LinkLocaltime(const std::string& target) {
        fs::create_symlink(target, sources_.localtimePath);
    }

    TempDir dir_;
    TimeZoneSources sources_;
};

}  // namespace

TEST_F(FakeSystem, TzNamingAZoneWinsOverTheFiles) {
    WriteEtcTimezone("Europe/Berlin\n");
    LinkLocaltime("/usr/share/zoneinfo/Europe/Berlin");
    // A leading colon is dropped, then the path up to zoneinfo/, then posix/, so the last case
    // ends as Africa/Abidjan. Both files name Europe/Berlin, which would give away an answer taken
    // from them.
    struct Case {
        const char* tz;
        const char* want;
    } cases[] = {
        {"Africa/Abidjan", "Africa/Abidjan"},
        {":Asia/Taipei", "Asia/Taipei"},
        {":/usr/share/zoneinfo/Asia/Taipei", "Asia/Taipei"},
        {"/usr/share/zoneinfo/posix/Africa/Abidjan", "Africa/Abidjan"},
    };
    for (const Case& c : cases) {
        sources_.tzEnv = c.tz;
        EXPECT_EQ(ResolveTimeZone(sources_), c.want) << c.tz;
    }
}

TEST_F(FakeSystem, TzThatNamesNoZoneFallsBackToEtcTimezone) {
    // The first line alone counts, with the blanks around it cut off.
    WriteEtcTimezone("  Europe/Berlin \n2nd line ignored\n");
    // UTC0 and the CST6CDT text are POSIX rules, not zone names. The three texts with .. or an
    // empty part would lead to an existing file of the fake tree, yet they are refused as names.
    for (const char* tz : {"", ":", "UTC0", "CST6CDT,M3.2.0,M11.1.0", "../zoneinfo/Asia/Taipei",
                           "Asia/../Asia/Taipei", "Asia//Taipei", ":/etc/passwd"}) {
        sources_.tzEnv = tz;
        EXPECT_EQ(ResolveTimeZone(sources_), "Europe/Berlin") << tz;
    }
}

TEST_F(FakeSystem, LocaltimeLinkTargetIsTheLastResort) {
    WriteEtcTimezone("not a zone name!\n");
    // The target is relative, so the name has to come from the part behind zoneinfo/ and not from
    // cutting off a fixed prefix.
    LinkLocaltime("../usr/share/zoneinfo/Asia/Taipei");
    EXPECT_EQ(ResolveTimeZone(sources_), "Asia/Taipei");
}

// A right/ folder is dropped like posix/ in a TZ path. The part before the name must be exactly
// zoneinfo, so myzoneinfo gives nothing.
TEST(ZoneinfoPath, ZoneFromLinkTargetsOfDifferentShapes) {
    struct Case {
        const char* target;
        const char* want;
    } cases[] = {
        {"/usr/share/zoneinfo/Etc/UTC", "Etc/UTC"},
        {"/var/db/timezone/zoneinfo/right/Europe/Berlin", "Europe/Berlin"},
        {"/usr/share/myzoneinfo/Europe/Berlin", ""},
        {"/etc/localtime.real", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zumDeviceInfo::detail::ZoneFromZoneinfoPath(c.target), c.want) << c.target;
    }
}

TEST_F(FakeSystem, NoSourceGivesEmptyName) {
    EXPECT_EQ(ResolveTimeZone(sources_), "");
    // /etc/localtime as a plain copy carries no name.
    zumFile::MustWriteFile(sources_.localtimePath, "TZif");
    EXPECT_EQ(ResolveTimeZone(sources_), "");
}

// A zone used in several countries still gives one code. US/Pacific is an alias and has to lead to
// a country too, while Etc/UTC belongs to none.
TEST(CountryCode, FirstCountryOfTheZoneOrEmpty) {
    struct Case {
        const char* zone;
        const char* want;
    } cases[] = {
        {"Africa/Abidjan", "CI"}, {"Asia/Urumqi", "CN"}, {"Africa/Khartoum", "SD"},
        {"US/Pacific", "US"},     {"Etc/UTC", ""},       {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zumDeviceInfo::GetCountryCodeByTimeZoneName(c.zone), c.want) << c.zone;
    }
}

// Reads the real environment; the zone files come from the system's tzdata.
class SystemTz : public ::testing::Test {
  protected:
    // The German locale is a decoy: a country taken from it would be DE, which the test below
    // would notice.
    void SetUp() override {
        for (const char* name : {"TZ", "LC_ALL", "LANG"}) {
            if (const char* v = std::getenv(name))
                saved_.emplace_back(name, v);
            else
                saved_.emplace_back(name, std::nullopt);
        }
        ::setenv("LC_ALL", "de_DE.UTF-8", 1);
        ::setenv("LANG", "de_DE.UTF-8", 1);
    }
    void TearDown() override {
        for (auto& [name, v] : saved_) {
            if (v)
                ::setenv(name.c_str(), v->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    // A nullopt marks a variable that was not set, so TearDown removes it again instead of leaving
    // it empty.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SystemTz, CountryFollowsTzAndIgnoresTheLocaleRegion) {
    // The skip leaves the test body only; TearDown still restores the environment.
    if (!fs::exists("/usr/share/zoneinfo/Africa/Khartoum")) GTEST_SKIP() << "no tzdata";
    ::setenv("TZ", ":Africa/Khartoum", 1);
    EXPECT_EQ(zumDeviceInfo::GetDeviceTimeZone(), "Africa/Khartoum");
    EXPECT_EQ(zumDeviceInfo::GetCountryCodeByTimeZone(), "SD");
    ::setenv("TZ", "Etc/UTC", 1);
    // A second zone in the same process shows that TZ is read again and the earlier answer is not
    // kept.
    EXPECT_EQ(zumDeviceInfo::GetDeviceTimeZone(), "Etc/UTC");
    EXPECT_EQ(zumDeviceInfo::GetCountryCodeByTimeZone(), "");
}
