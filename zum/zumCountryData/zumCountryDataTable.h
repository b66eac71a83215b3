// Raw rows of the generated time-zone table; only zumCountryData.cpp reads them.
#pragma once

#include <cstddef>

namespace zumCountryData::detail {

struct ZoneRow {
    const char* zone;
    // Comma-separated ISO 3166-1 alpha-2 codes, the zone's own country first.
    const char* countries;
};

extern const ZoneRow kZoneRows[];
extern const size_t kZoneRowCount;

}  // namespace zumCountryData::detail
