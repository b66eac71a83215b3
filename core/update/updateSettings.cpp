#include "update/update.h"

#include "store/store.h"

namespace update {

namespace {
constexpr std::string_view kUserAutoUpdatekey = "UserAutoUpdatekey";
}  // namespace

bool ServerNeedAutoUpdate() {
    const std::string value = store::ServerGetUserDefault(kUserAutoUpdatekey).Value;
    return !value.empty() && value != "0";
}

void ServerChangeAutoUpdate(bool on) {
    store::ServerSetUserDefault(kUserAutoUpdatekey, on ? "1" : "0");
}

bool NeedUpdateForVersion(const std::string& version) {
    // Not ServerGetUserDefault: a failed read offers the version instead of ending the
    // process.
    zumSqlite3::GetResp got = store::ServerReadUserDefault(version);
    return !got.Err.empty() || got.Value.empty();
}

void DontUpdateForVerion(const std::string& version) {
    store::ServerSetUserDefault(version, "1");
}

}  // namespace update
