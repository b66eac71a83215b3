// Whether node creation is offered in the user's region, judged by the time zone.
#pragma once

#include <string_view>

namespace velmoraPc {

// "KP", "SD", "CN" and "SY", exact and upper case.
bool IsBlockedCountryCode(std::string_view countryCode);
// False when the computer's time zone belongs to a blocked country; an unknown
// zone gives no country and is allowed.
bool CheckTimeZoneValid();

}  // namespace velmoraPc
