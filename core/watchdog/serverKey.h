// From the server key text to a watchdog: its address (the ip value on port
// 9080, bracketed when IPv6), its key string, and a client for it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "callTimeouts/callTimeouts.h"
#include "watchdog/watchdogRpc.h"
#include "zumErr/zumErr.h"

namespace watchdog {

inline constexpr std::string_view kWatchdogPort = "9080";

struct HostAndPsk {
    std::string Host;  // "1.2.3.4:9080" or "[2001:db8::1]:9080"
    std::string PskString;
    zumErr::Err Err;  // its text is the check code
};
HostAndPsk parseHostAndPskString(std::string_view serverKey);

struct WatchDogClientResult {
    Client_vmWatchdogRpc Client;
    zumErr::Err Err;  // the check code; an empty key string counts as malformed
};
// callTimeout bounds the dial and each whole call.
WatchDogClientResult newWatchDogClientWithKey(
    std::string_view serverKey,
    std::chrono::milliseconds callTimeout = callTimeouts::WatchdogCall());

// Whether a TCP connection to host:port opens within the time-out; it is
// closed at once.
bool hostCanBeConnectTcp(const std::string& address,
                         std::chrono::milliseconds timeout = callTimeouts::PortTest());

}  // namespace watchdog
