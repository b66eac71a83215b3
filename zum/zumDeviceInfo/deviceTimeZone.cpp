/*
 * Finds the IANA name of the system's time zone and turns it into a country code.
 * SystemTimeZoneSources reads the environment and fills in the paths; ResolveTimeZone then tries
 * TZ, the timezone file and the localtime link in that order until one yields a name. Candidates
 * have to pass IsZoneNameForm, and an empty string means that this source has no answer and the
 * next one is tried. The country comes from a table lookup on the resolved name.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "zumCountryData/zumCountryData.h"
#include "zumDeviceInfo/deviceTimeZone.h"
#include "zumDeviceInfo/zumDeviceInfo.h"

namespace zumDeviceInfo {
namespace detail {
namespace {

// IANA names are slash-separated parts of letters, digits, '_', '-' and '+'. Anything else
// (POSIX rules such as "CST6CDT,M3.2.0,M11.1.0", dots, absolute paths) is not a zone name.
bool IsZoneNameForm(std::string_view name) {
    if (name.empty() || name.size() > 255 || name.front() == '/' || name.back() == '/') {
        return false;
    }
    char prev = '/';
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '+' || c == '/';
        // Refuses an empty part in the middle, as in "Europe//Berlin". As dots are refused too, a
        // name cannot climb out of the zone folder through "..".
        if (!ok || (c == '/' && prev == '/')) return false;
        prev = c;
    }
    return true;
}

std::string Trim(std::string_view s) {
    const char* ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return "";
    size_t e = s.find_last_not_of(ws);
    return std::string(s.substr(b, e - b + 1));
}

std::string ZoneFromTzEnv(std::string_view tz, const std::string& zoneinfoDir) {
    if (!tz.empty() && tz.front() == ':') tz.remove_prefix(1);
    // An absolute path such as "/usr/share/zoneinfo/Europe/Berlin" is cut to "Europe/Berlin"
    // first, since IsZoneNameForm refuses a leading slash.
    std::string zone = tz.starts_with("/") ? ZoneFromZoneinfoPath(tz) : std::string(tz);
    if (!IsZoneNameForm(zone)) return "";
    // A POSIX rule like "UTC0" has the form of a name but no zone file behind it.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(zoneinfoDir + "/" + zone, ec)) return "";
    return zone;
}

std::string ZoneFromEtcTimezone(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return "";
    std::string zone = Trim(line);
    return IsZoneNameForm(zone) ? zone : "";
}

std::string ZoneFromLocaltimeLink(const std::string& path) {
    std::error_code ec;
    // Fails when the path is a plain copy of a zone file instead of a link: a copy does not tell
    // its name.
    std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    if (ec) return "";
    std::string zone = ZoneFromZoneinfoPath(target.string());
    return IsZoneNameForm(zone) ? zone : "";
}

}  // namespace

TimeZoneSources SystemTimeZoneSources() {
    TimeZoneSources s;
    if (const char* tz = std::getenv("TZ")) s.tzEnv = tz;
    s.etcTimezonePath = "/etc/timezone";
    s.localtimePath = "/etc/localtime";
    const char* tzdir = std::getenv("TZDIR");
    s.zoneinfoDir = tzdir && *tzdir ? tzdir : "/usr/share/zoneinfo";
    return s;
}

std::string ZoneFromZoneinfoPath(std::string_view path) {
    static constexpr std::string_view kMarker = "zoneinfo/";
    size_t at = 0;
    while ((at = path.find(kMarker, at)) != std::string_view::npos) {
        // The marker has to start a path part, so "/opt/myzoneinfo/x" does not match and the
        // search goes on behind it.
        if (at == 0 || path[at - 1] == '/') break;
        at += kMarker.size();
    }
    if (at == std::string_view::npos) return "";
    std::string_view zone = path.substr(at + kMarker.size());
    // The posix/ and right/ trees hold the same zones under the same names.
    for (std::string_view tree : {"posix/", "right/"}) {
        if (zone.starts_with(tree)) zone.remove_prefix(tree.size());
    }
    return std::string(zone);
}

std::string ResolveTimeZone(const TimeZoneSources& sources) {
    // A TZ that names no zone file is not final; the two files below still get their turn.
    if (sources.tzEnv) {
        std::string zone = ZoneFromTzEnv(*sources.tzEnv, sources.zoneinfoDir);
        if (!zone.empty()) return zone;
    }
    std::string zone = ZoneFromEtcTimezone(sources.etcTimezonePath);
    if (!zone.empty()) return zone;
    return ZoneFromLocaltimeLink(sources.localtimePath);
}

}  // namespace detail

std::string GetDeviceTimeZone() {
    return detail::ResolveTimeZone(detail::SystemTimeZoneSources());
}

std::string GetCountryCodeByTimeZoneName(std::string_view zoneName) {
    const auto& countries = zumCountryData::GetCountryListByTimeZoneName(zoneName);
    // Only the first country listed for the zone is returned; an empty list gives an empty code.
    return countries.empty() ? "" : countries.front();
}

std::string GetCountryCodeByTimeZone() {
    return GetCountryCodeByTimeZoneName(GetDeviceTimeZone());
}

}  // namespace zumDeviceInfo
