// Where the Linux time zone name comes from, with every source passed in so tests can fake it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zumDeviceInfo::detail {

struct TimeZoneSources {
    std::optional<std::string> tzEnv;  // the TZ variable, when set
    std::string etcTimezonePath;       // normally /etc/timezone
    std::string localtimePath;         // normally /etc/localtime
    std::string zoneinfoDir;           // where zone files live, normally /usr/share/zoneinfo
};

TimeZoneSources SystemTimeZoneSources();

// TZ when it names a zone (a leading ':' dropped); else /etc/timezone; else the zone part of
// the /etc/localtime link target; else empty.
std::string ResolveTimeZone(const TimeZoneSources& sources);

// The zone name inside a zone file path: ".../zoneinfo/Europe/Berlin" gives "Europe/Berlin".
std::string ZoneFromZoneinfoPath(std::string_view path);

}  // namespace zumDeviceInfo::detail
