// Which installation this is, and which country its user is taken to be in.
#pragma once

#include <string>
#include <string_view>

namespace zumDeviceInfo {

// "mac_" + 32 characters of "23456789abcdefghjkmnpqrstuvwxyz", kept in the encrypted cache
// store and in the keychain; settled by the first call in a process.
std::string GetDeviceIdV2();

// The system time zone's IANA name, e.g. "Europe/Berlin"; empty when the system gives none.
std::string GetDeviceTimeZone();
// The zone's own country (ISO 3166-1 alpha-2), or empty for a zone the table does not know.
std::string GetCountryCodeByTimeZoneName(std::string_view zoneName);
// The country of the system time zone, or empty; the locale's region is never used.
std::string GetCountryCodeByTimeZone();

}  // namespace zumDeviceInfo
