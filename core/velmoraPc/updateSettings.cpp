#include "velmoraPc/updateSettings.h"

#include "velmoraPc/nodeStore.h"
#include "velmoraPc/serverDb.h"

namespace velmoraPc {

namespace {
constexpr std::string_view kUserAutoUpdatekey = "UserAutoUpdatekey";
}  // namespace

bool ServerNeedAutoUpdate() {
    const std::string value = ServerGetUserDefault(kUserAutoUpdatekey).Value;
    return !value.empty() && value != "0";
}

void ServerChangeAutoUpdate(bool on) {
    ServerSetUserDefault(kUserAutoUpdatekey, on ? "1" : "0");
}

bool NeedUpdateForVersion(const std::string& version) {
    // Read past ServerGetUserDefault: a failed read offers the version instead of ending the
    // process.
    zumSqlite3::GetResp got = ServerDb().Get(k1UserDefault, version);
    return !got.Err.empty() || got.Value.empty();
}

void DontUpdateForVerion(const std::string& version) {
    ServerSetUserDefault(version, "1");
}

}  // namespace velmoraPc
