// Single text values kept in the user's secret store (the freedesktop Secret Service), one
// generic item per service and account name. Every failure is silent: no store, a locked or
// unreachable one, all read as "no value".
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zumOcKeychain {

// Adds the item; an item already there for this service and account stays as it was.
void KvSet(const std::string& service, const std::string& account, const std::string& value);
// The item's value, or empty when there is none or it cannot be read.
std::string KvGet(const std::string& service, const std::string& account);

// Tests stand in for the Secret Service with a store of their own; nullopt restores it.
struct StoreForTest {
    std::function<void(const std::string& service, const std::string& account,
                       const std::string& value)>
        add;
    std::function<std::string(const std::string& service, const std::string& account)> get;
};
void SetStoreForTest(std::optional<StoreForTest> store);

}  // namespace zumOcKeychain
