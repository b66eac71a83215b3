// The libsecret side of the keychain store.
#pragma once

#include <optional>
#include <string>

namespace zumOcKeychain::detail {

// Whether a session bus can be reached without starting one: D-Bus's autolaunch would spawn a
// bus (or hang) on a machine that has none, which is the normal case for a headless test run.
bool HasSessionBus();

// The item's value; nullopt when there is no item or the store cannot be asked.
std::optional<std::string> SecretLookup(const std::string& service, const std::string& account);
void SecretStore(const std::string& service, const std::string& account, const std::string& value);

}  // namespace zumOcKeychain::detail
