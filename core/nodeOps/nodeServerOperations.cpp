#include "nodeOps/nodeOps.h"

#include <string>

#include "store/store.h"
#include "watchdog/watchdog.h"
#include "zumNet/zumNet.h"

namespace nodeOps {
namespace {

rsp::KeyInfo Failed(const zumErr::Error& err) {
    std::string text = err.Text();
    const bool network = zumNet::IsErrorMsgNetwork(text);
    return rsp::KeyInfo{std::move(text), "", network};
}

}  // namespace

rsp::RefereshInfo RefreshVpnServer_NotAllowInMainThread(std::string_view serverKey) {
    const std::string now = store::GetNowTimeText();
    watchdog::WatchdogPublicResult answer = watchdog::RefreshVpnServerByManageKey(serverKey);
    if (answer.Err) {
        std::string text = answer.Err->Text();
        const bool network = zumNet::IsErrorMsgNetwork(text);
        // A network failure says nothing about the node, so nothing is stored.
        if (!network) {
            auto lock = store::LockNodeRecords();
            store::SdbUpdateTime(serverKey, now);
            store::SdbUpdateStatus(serverKey, false);
        }
        return rsp::RefereshInfo{.success = !network,
                                 .updateTime = now,
                                 .networkError = network,
                                 .status = false,
                                 .Public = false,
                                 .Msg = std::move(text)};
    }
    {
        auto lock = store::LockNodeRecords();
        store::SdbUpdateTime(serverKey, now);
        store::SdbUpdateStatus(serverKey, true);
        store::SdbUpdatePublicStatus(serverKey, answer.IsPublic);
    }
    return rsp::RefereshInfo{.success = true,
                             .updateTime = now,
                             .networkError = false,
                             .status = true,
                             .Public = answer.IsPublic,
                             .Msg = ""};
}

rsp::KeyInfo ChangePermission(std::string_view serverKey, bool makePublic) {
    store::SdbNodeResp got = store::SdbGetNodeByKey(serverKey);
    if (!got.Err.empty()) return rsp::KeyInfo{got.Err, "", false};
    if (makePublic) {
        if (zumErr::Err err = watchdog::SetVmServerPublic(serverKey)) return Failed(*err);
        store::SdbUpdatePublicStatus(serverKey, true);
        return rsp::KeyInfo{};
    }
    // The server retires the listed key when it turns private.
    watchdog::WatchdogKeyResult answer = watchdog::SetVmServerPrivate(serverKey);
    if (answer.Err) return Failed(*answer.Err);
    {
        auto lock = store::LockNodeRecords();
        store::SdbUpdateConnetKey(serverKey, answer.ConnectKey);
        store::SdbUpdatePublicStatus(serverKey, false);
    }
    return rsp::KeyInfo{"", std::move(answer.ConnectKey), false};
}

rsp::KeyInfo UninstallVpnServerAndSelf(std::string_view serverKey) {
    if (zumErr::Err err = watchdog::UninstallVpnServerAndSelf(serverKey)) return Failed(*err);
    return rsp::KeyInfo{};
}

rsp::KeyInfo ResetVpnServerConnectKey(std::string_view serverKey, bool isPublic) {
    watchdog::WatchdogKeyResult answer = watchdog::ResetVpnServerConnectKey(serverKey, isPublic);
    if (answer.Err) return Failed(*answer.Err);
    store::SdbUpdateConnetKey(serverKey, answer.ConnectKey);
    return rsp::KeyInfo{"", std::move(answer.ConnectKey), false};
}

}  // namespace nodeOps
