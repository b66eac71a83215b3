/*
 * Sends each get and set to the test's store when one is installed, otherwise to the Secret
 * Service. The store is copied under the mutex and called after its release, so a test callback
 * may itself call SetStoreForTest.
 */
#include "zumOcKeychain/zumOcKeychain.h"

#include <mutex>

#include "zumOcKeychain/secretService.h"

namespace zumOcKeychain {
namespace {

std::mutex gTestStoreMu;
std::optional<StoreForTest> gTestStore;  // guarded by gTestStoreMu

std::optional<StoreForTest> TestStore() {
    std::lock_guard lock(gTestStoreMu);
    return gTestStore;
}

}  // namespace

void KvSet(const std::string& service, const std::string& account, const std::string& value) {
    if (auto store = TestStore()) return store->add(service, account, value);
    detail::SecretStore(service, account, value);
}

std::string KvGet(const std::string& service, const std::string& account) {
    if (auto store = TestStore()) return store->get(service, account);
    // A missing item and a stored empty text look the same to the caller.
    return detail::SecretLookup(service, account).value_or("");
}

void SetStoreForTest(std::optional<StoreForTest> store) {
    std::lock_guard lock(gTestStoreMu);
    gTestStore = std::move(store);
}

}  // namespace zumOcKeychain
