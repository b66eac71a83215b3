/*
 * Makes one watchdog call per function: a client is built from the server key text, used once and
 * dropped, so nothing is shared or kept between calls. Text that gives no client ends with its
 * error before a request is sent.
 */
#include "watchdog/watchdog.h"

#include "watchdog/serverKey.h"

namespace watchdog {

zumErr::Err SetVmServerPublic(std::string_view serverKey) {
    WatchDogClientResult c = newWatchDogClientWithKey(serverKey);
    if (c.Err) return c.Err;
    return c.Client.SetVpnServerPublic();
}

WatchdogKeyResult SetVmServerPrivate(std::string_view serverKey) {
    WatchDogClientResult c = newWatchDogClientWithKey(serverKey);
    if (c.Err) return {"", c.Err};
    return c.Client.SetVpnServerPrivate();
}

// isPublic goes into the request as the caller gives it; the node is not asked for its present
// state first.
WatchdogKeyResult ResetVpnServerConnectKey(std::string_view serverKey, bool isPublic) {
    WatchDogClientResult c = newWatchDogClientWithKey(serverKey);
    if (c.Err) return {"", c.Err};
    return c.Client.ResetVpnServerConnectKey(isPublic);
}

zumErr::Err UninstallVpnServerAndSelf(std::string_view serverKey) {
    WatchDogClientResult c = newWatchDogClientWithKey(serverKey);
    if (c.Err) return c.Err;
    return c.Client.UninstallVpnServerAndSelf();
}

WatchdogPublicResult RefreshVpnServerByManageKey(std::string_view serverKey,
                                                 zumRpcGoClientPv4::ClientContext* ctx) {
    WatchDogClientResult c = newWatchDogClientWithKey(serverKey);
    if (c.Err) return {false, c.Err};
    // Only the request sees ctx; closing it has no effect on the client creation above.
    return c.Client.RefreshVpnServer(ctx);
}

}  // namespace watchdog
