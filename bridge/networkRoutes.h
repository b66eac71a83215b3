// Reading the kernel's routing tables for isNetworkReachable.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vmBridge {

// Interfaces that carry a default route that is up and not a reject route,
// from the texts of /proc/net/route and /proc/net/ipv6_route (either may be
// empty). Lines that do not parse are skipped.
std::vector<std::string> DefaultRouteInterfaces(std::string_view ipv4Table,
                                                std::string_view ipv6Table);

// Whether the interface is up and running and is not the loopback one; no
// when its flags cannot be read.
bool InterfaceIsUsable(const std::string& name);

}  // namespace vmBridge
