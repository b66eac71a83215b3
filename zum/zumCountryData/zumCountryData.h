// Time-zone name (IANA form, e.g. Europe/Berlin) to the countries it serves.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zumCountryData {

// ISO 3166-1 alpha-2 codes of the zone, its own country first; empty for an unknown zone.
// The table is built on the first call, once per process.
const std::vector<std::string>& GetCountryListByTimeZoneName(std::string_view zoneName);

size_t TimeZoneCount();

}  // namespace zumCountryData
