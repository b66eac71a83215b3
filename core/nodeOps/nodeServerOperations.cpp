#include "nodeOps/nodeOps.h"

#include <string>

#include "nodeOps/permissionMarks.h"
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

std::optional<rsp::RefereshInfo> RefreshVpnServerUntilClosed(
    std::string_view serverKey, zumRpcGoClientPv4::ClientContext* abandon) {
    const std::string now = store::GetNowTimeText();
    const PermissionMark mark = MarkPermission(serverKey);
    watchdog::WatchdogPublicResult answer =
        watchdog::RefreshVpnServerByManageKey(serverKey, abandon);
    // One step against the user's own changes and a removal meanwhile: each
    // write below reads the record afresh, and none brings a removed node back.
    auto lock = store::LockNodeRecords();
    // An abandoned call says nothing about the node.
    if (abandon && abandon->IsClosed()) return std::nullopt;
    if (answer.Err) {
        std::string text = answer.Err->Text();
        const bool network = zumNet::IsErrorMsgNetwork(text);
        // A network failure says nothing about the node's state, so its record
        // stays; that it could not be reached is kept with its health.
        if (!network) {
            store::SdbUpdateTime(serverKey, now);
            store::SdbUpdateStatus(serverKey, false);
        }
        store::SdbSetNodeHealth(serverKey, {.Reachable = false, .CheckedAt = now, .Error = text});
        return rsp::RefereshInfo{.success = !network,
                                 .updateTime = now,
                                 .networkError = network,
                                 .status = false,
                                 .Public = false,
                                 .Msg = std::move(text)};
    }
    store::SdbUpdateTime(serverKey, now);
    store::SdbUpdateStatus(serverKey, true);
    bool isPublic = answer.IsPublic;
    // The answer may predate a switch the user made while it travelled; the
    // switch is newer, so it stays, and the result reports it.
    if (PermissionChangedSince(serverKey, mark)) {
        isPublic = store::SdbGetNodeByKey(serverKey).Node.Public;
    } else {
        store::SdbUpdatePublicStatus(serverKey, isPublic);
    }
    store::SdbSetNodeHealth(serverKey, {.Reachable = true, .CheckedAt = now, .Error = ""});
    return rsp::RefereshInfo{.success = true,
                             .updateTime = now,
                             .networkError = false,
                             .status = true,
                             .Public = isPublic,
                             .Msg = ""};
}

rsp::RefereshInfo RefreshVpnServer_NotAllowInMainThread(std::string_view serverKey) {
    return *RefreshVpnServerUntilClosed(serverKey, nullptr);
}

rsp::KeyInfo ChangePermission(std::string_view serverKey, bool makePublic) {
    store::SdbNodeResp got = store::SdbGetNodeByKey(serverKey);
    if (!got.Err.empty()) return rsp::KeyInfo{got.Err, "", false};
    if (makePublic) {
        if (zumErr::Err err = watchdog::SetVmServerPublic(serverKey)) return Failed(*err);
        auto lock = store::LockNodeRecords();
        store::SdbUpdatePublicStatus(serverKey, true);
        NotePermissionChange(serverKey);
        return rsp::KeyInfo{};
    }
    // The server retires the listed key when it turns private.
    watchdog::WatchdogKeyResult answer = watchdog::SetVmServerPrivate(serverKey);
    if (answer.Err) return Failed(*answer.Err);
    {
        auto lock = store::LockNodeRecords();
        store::SdbUpdateConnetKey(serverKey, answer.ConnectKey);
        store::SdbUpdatePublicStatus(serverKey, false);
        NotePermissionChange(serverKey);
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
