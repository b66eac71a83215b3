// One watchdog call for a stored node, made from its server key text. A text
// that does not give a client fails with the check code as the error text.
#pragma once

#include <string_view>

#include "velmoraPc/watchdogAnswer.h"
#include "zumErr/zumErr.h"

namespace velmoraPc {

zumErr::Err SetVmServerPublic(std::string_view serverKey);
// The node's new connection key (going private retires the public one).
WatchdogKeyResult SetVmServerPrivate(std::string_view serverKey);
WatchdogKeyResult ResetVpnServerConnectKey(std::string_view serverKey, bool isPublic);
zumErr::Err UninstallVpnServerAndSelf(std::string_view serverKey);
WatchdogPublicResult RefreshVpnServerByManageKey(std::string_view serverKey);

}  // namespace velmoraPc
