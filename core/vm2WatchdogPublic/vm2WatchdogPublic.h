// The server key text "vmnm://?ip=...&k=..." that the installer prints on the
// server: its check, and what it carries.
#pragma once

#include <string>
#include <string_view>

namespace vm2WatchdogPublic {

struct WatchdogConfig {
    std::string ServerIp;   // the ip value, a literal IPv4 or IPv6 address
    std::string PskString;  // the k value, empty when absent
};

// Check codes; the empty text means the text passed.
inline constexpr std::string_view kCodeNotQueryUrl = "wmp8jjhg6e";
inline constexpr std::string_view kCodeWrongScheme = "u3dmvp6d2y";
inline constexpr std::string_view kCodeBadIp = "96vg3s9vge";

struct VerifyConfigResult {
    WatchdogConfig Config;  // ServerIp is set for kCodeBadIp too
    std::string Code;
};

VerifyConfigResult UnmarshalAndVerifyConfigS(std::string_view text);

}  // namespace vm2WatchdogPublic
