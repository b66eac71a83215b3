// What the start screen and the step guide ask of the core: whether node
// creation is offered in the user's region, and the install command of step 2.
#pragma once

#include <string>
#include <string_view>

namespace guide {

// "KP", "SD", "CN" and "SY", exact and upper case.
bool IsBlockedCountryCode(std::string_view countryCode);
// False when the computer's time zone belongs to a blocked country; an unknown
// zone gives no country and is allowed.
bool CheckTimeZoneValid();

// The shell command the user runs on the rented server to install the server
// software:
// curl -L "<installer address>" > /tmp/vmVpnServer && chmod +x /tmp/vmVpnServer &&
// /tmp/vmVpnServer installAll
std::string GetInstallWatchdogShellCommand();

}  // namespace guide
