/*
 * Maps the computer's time zone to a country code and refuses four listed codes by exact match; an
 * empty or lower-case code passes.
 */
#include "guide/guide.h"

#include <array>

#include "zumDeviceInfo/zumDeviceInfo.h"

namespace guide {

bool IsBlockedCountryCode(std::string_view countryCode) {
    static constexpr std::array<std::string_view, 4> kBlocked = {"KP", "SD", "CN", "SY"};
    for (std::string_view blocked : kBlocked)
        if (countryCode == blocked) return true;
    return false;
}

bool CheckTimeZoneValid() {
    return !IsBlockedCountryCode(zumDeviceInfo::GetCountryCodeByTimeZone());
}

}  // namespace guide
