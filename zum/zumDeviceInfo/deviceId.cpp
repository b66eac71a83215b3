#include "zumDeviceInfo/zumDeviceInfo.h"
#include "zumKvdb/zumKvdb.h"
#include "zumOcKeychain/zumOcKeychain.h"
#include "zumRand/zumRand.h"

namespace zumDeviceInfo {
namespace {

constexpr char kCacheKey[] = "ZumDeviceId_yb66cdfn7z";
constexpr char kKeychainName[] = "macKeychainDeviceIdKey";  // both service and account

// Either store alone keeps the identifier: a lost cache entry comes back from the keychain, and
// a lost keychain item is not written again while the cache still holds the identifier.
std::string SettleDeviceId() {
    std::string id;
    // Store errors are logged by zumKvdb and read as no value.
    if (zumKvdb::Get(kCacheKey, id)) id.clear();
    if (!id.empty()) return id;
    id = zumOcKeychain::KvGet(kKeychainName, kKeychainName);
    if (id.empty()) {
        id = "mac_" + zumRand::MustCryptoRandToReadableAlphaNum(32);
        zumOcKeychain::KvSet(kKeychainName, kKeychainName, id);
    }
    zumKvdb::Set(kCacheKey, id);
    return id;
}

}  // namespace

std::string GetDeviceIdV2() {
    // Settled once; concurrent first callers wait for the one computation.
    static const std::string id = SettleDeviceId();
    return id;
}

}  // namespace zumDeviceInfo
