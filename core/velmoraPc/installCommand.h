// The shell command the user runs on the rented server to install the server software.
#pragma once

#include <string>

namespace velmoraPc {

// curl -L "<installer address>" > /tmp/vmVpnServer && chmod +x /tmp/vmVpnServer &&
// /tmp/vmVpnServer installAll
std::string GetInstallWatchdogShellCommand();

}  // namespace velmoraPc
