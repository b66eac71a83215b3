// Non-blocking sockets behind NetConn, with the platform's error texts.
#pragma once

#include <sys/socket.h>

#include <string>
#include <string_view>
#include <vector>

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

// One address to dial, as the system resolver gives it.
struct DialAddress {
    sockaddr_storage addr{};
    socklen_t addrLen = 0;
    int family = 0;
    int socktype = 0;
    int protocol = 0;
    // The address and port as the platform writes them, "ip:port" or "[ip]:port".
    std::string remote;
};

// A literal IPv4 address (dotted decimal, as inet_pton reads it) or IPv6
// address (no zone) with a decimal port up to 65535, read in place: the
// address getaddrinfo gives for the same host and port, without the
// resolver's work. False for anything else (names, other forms of number,
// zones, service names), which is the resolver's to read.
bool ParseNumericDialAddress(const HostPort& hp, int socktype, DialAddress& out);

// The addresses getaddrinfo gives for host and port (any family), in its
// order; on failure the text after "dial <network>: " ("lookup <host>: ...").
zumErr::Err ResolveDialAddresses(const HostPort& hp, int socktype, std::vector<DialAddress>& out);

}  // namespace zumRpcGoClientPv4::detail
