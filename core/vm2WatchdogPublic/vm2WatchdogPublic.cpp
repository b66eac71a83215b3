#include "vm2WatchdogPublic/vm2WatchdogPublic.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include "zumQueryOnlyUrl/zumQueryOnlyUrl.h"

namespace vm2WatchdogPublic {
namespace {

// Literal addresses only: a host name would need a lookup the text never promised.
bool IsLiteralIp(const std::string& text) {
    // A decoded "%00" would end the C text early and let a longer value pass.
    if (text.find('\0') != std::string::npos) return false;
    in_addr v4;
    in6_addr v6;
    return inet_pton(AF_INET, text.c_str(), &v4) == 1 ||
           inet_pton(AF_INET6, text.c_str(), &v6) == 1;
}

}  // namespace

VerifyConfigResult UnmarshalAndVerifyConfigS(std::string_view text) {
    VerifyConfigResult out;
    std::optional<zumQueryOnlyUrl::QueryUrlObj> url = zumQueryOnlyUrl::ParseQueryUrlObj(text);
    if (!url) {
        out.Code = kCodeNotQueryUrl;
        return out;
    }
    if (url->ProtocolName != "vmnm") {
        out.Code = kCodeWrongScheme;
        return out;
    }
    out.Config.ServerIp = url->GetFirstValueByKey("ip");
    if (!IsLiteralIp(out.Config.ServerIp)) {
        out.Code = kCodeBadIp;
        return out;
    }
    out.Config.PskString = url->GetFirstValueByKey("k");
    return out;
}

}  // namespace vm2WatchdogPublic
