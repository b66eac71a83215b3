/*
 * Answers country lookups from a sorted map that the first query of either kind builds from the
 * raw rows; later calls only read it. Results are references into that map, or to one shared empty
 * list for an unknown zone, so no call copies a list.
 */
#include "zumCountryData/zumCountryData.h"

#include <map>

#include "zumCountryData/zumCountryDataTable.h"

namespace zumCountryData {
namespace {

using Table = std::map<std::string, std::vector<std::string>, std::less<>>;

std::vector<std::string> SplitCodes(std::string_view codes) {
    std::vector<std::string> out;
    while (!codes.empty()) {
        size_t comma = codes.find(',');
        // With no comma left, substr runs to the end: "DE,DK" gives DE, then DK.
        out.emplace_back(codes.substr(0, comma));
        codes = comma == std::string_view::npos ? std::string_view() : codes.substr(comma + 1);
    }
    return out;
}

// A function-local static is initialised once, and concurrent first callers wait for it.
const Table& GetTable() {
    static const Table table = [] {
        Table t;
        for (size_t i = 0; i < detail::kZoneRowCount; ++i) {
            // emplace keeps the first row if a zone is repeated.
            t.emplace(detail::kZoneRows[i].zone, SplitCodes(detail::kZoneRows[i].countries));
        }
        return t;
    }();
    return table;
}

}  // namespace

const std::vector<std::string>& GetCountryListByTimeZoneName(std::string_view zoneName) {
    static const std::vector<std::string> kNone;
    const Table& table = GetTable();
    auto it = table.find(zoneName);
    return it == table.end() ? kNone : it->second;
}

size_t TimeZoneCount() {
    return GetTable().size();
}

}  // namespace zumCountryData
