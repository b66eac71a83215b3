/*
 * Wraps a dialer so that an unreachable network leads to one more attempt, with an address the
 * system resolver gives for the same host. Success and other failures of the first attempt are
 * returned untouched.
 */
#include <netdb.h>
#include <sys/socket.h>

#include <memory>

#include "socketConn.h"
#include "zumNet/zumNet.h"

namespace zumRpcGoClientPv4 {

DialFunc NewSupportIpv6OnlyDialer(DialFunc inner) {
    return [inner = std::move(inner)](const std::string& network, const std::string& address,
                                      Deadline deadline) -> DialResult {
        DialResult first = inner(network, address, deadline);
        if (!first.err || !zumNet::IsNetworkIsUnreachable(*first.err)) return first;

        detail::HostPort hp;
        if (zumErr::Err err = detail::SplitHostPort(address, hp)) {
            return {nullptr,
                    zumErr::Error("[NewSupportIpv6OnlyDialer] net.SplitHostPort " + err->Text())};
        }
        // The system's default flags: on an IPv6-only network with NAT64 the
        // resolver gives a synthesised IPv6 address for an IPv4 host.
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        // Only the IP is taken from the result, so the stream type serves "udp" as well; naming
        // one type avoids an entry per socket type.
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_V4MAPPED | AI_ADDRCONFIG;
        addrinfo* found = nullptr;
        int gai = getaddrinfo(hp.host.c_str(), nullptr, &hints, &found);
        if (gai != 0) {
            return {nullptr, zumErr::Error("[NewSupportIpv6OnlyDialer] fail " +
                                           detail::LookupErrorText(hp.host, gai))};
        }
        std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, &freeaddrinfo);
        if (!list) return {nullptr, zumErr::Error("[NewSupportIpv6OnlyDialer] len(ipObjList)==0")};
        char ip[NI_MAXHOST] = "";
        // Just the first address is tried, in numeric form so that the inner dialer has no name
        // left to look up.
        if (getnameinfo(list->ai_addr, list->ai_addrlen, ip, sizeof ip, nullptr, 0,
                        NI_NUMERICHOST) != 0) {
            return {nullptr, zumErr::Error("[NewSupportIpv6OnlyDialer] len(ipObjList)==0")};
        }
        // The deadline is unchanged, so the second attempt gets only the time that is left.
        // JoinHostPort puts an IPv6 host back in brackets.
        return inner(network, detail::JoinHostPort(ip, hp.port), deadline);
    };
}

}  // namespace zumRpcGoClientPv4
