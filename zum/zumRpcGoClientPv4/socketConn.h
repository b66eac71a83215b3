// Non-blocking sockets behind NetConn, with the platform's error texts.
#pragma once

#include <string>
#include <string_view>

#include "zumRpcGoClientPv4/zumRpcGoClientPv4.h"

namespace zumRpcGoClientPv4::detail {

// The platform's text for an errno, lower case as callers match it
// ("connection refused", "network is unreachable", "host is unreachable").
std::string ErrnoText(int err);

struct HostPort {
    std::string host;
    std::string port;
};
// "host:port" or "[v6]:port"; errors read "address <addr>: missing port in address" and alike.
zumErr::Err SplitHostPort(std::string_view address, HostPort& out);
// Brackets hosts that contain ':'.
std::string JoinHostPort(std::string_view host, std::string_view port);

// The system resolver's text for a failed lookup: "lookup <host>: no such host".
std::string LookupErrorText(std::string_view host, int gaiErr);

}  // namespace zumRpcGoClientPv4::detail
