#include "guide/guide.h"

#include "vm2Client/vm2Client.h"

namespace guide {

std::string GetInstallWatchdogShellCommand() {
    // The address is percent-encoded, so it cannot close the double quotes around it.
    return "curl -L \"" + vm2Client::GetVmVpnServerDownloadUrl() +
           "\" > /tmp/vmVpnServer && chmod +x /tmp/vmVpnServer && /tmp/vmVpnServer installAll";
}

}  // namespace guide
