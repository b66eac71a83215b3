/*
 * Carries out the node actions that need the node's watchdog, then brings the local record in line
 * with the answer. No operation takes the record lock around its watchdog call, so a slow server
 * does not hold up other users of the records; updates of several fields take it afterwards. A
 * failed call leaves the record alone, except that a refresh notes a failure that was not a
 * network one. Errors come back as text with a flag for network failures.
 */
#include "velmoraPc/nodeServerOperations.h"

#include <string>

#include "velmoraPc/nodeStore.h"
#include "velmoraPc/timeText.h"
#include "velmoraPc/watchdogCalls.h"
#include "zumNet/zumNet.h"

namespace velmora {
namespace {

rsp::KeyInfo Failed(const zumErr::Error& err) {
    std::string text = err.Text();
    // Must run before the move below, which gives the text away.
    const bool network = zumNet::IsErrorMsgNetwork(text);
    return rsp::KeyInfo{std::move(text), "", network};
}

}  // namespace

rsp::RefereshInfo RefreshVpnServer_NotAllowInMainThread(std::string_view serverKey) {
    // Taken before the call, so it is the time the refresh began: started at 18:05 and answered at
    // 18:06, it stores 18:05.
    const std::string now = velmoraPc::GetNowTimeText();
    velmoraPc::WatchdogPublicResult answer = velmoraPc::RefreshVpnServerByManageKey(serverKey);
    if (answer.Err) {
        std::string text = answer.Err->Text();
        const bool network = zumNet::IsErrorMsgNetwork(text);
        // A network failure says nothing about the node, so nothing is stored.
        if (!network) {
            auto lock = velmoraPc::LockNodeRecords();
            velmoraPc::SdbUpdateTime(serverKey, now);
            velmoraPc::SdbUpdateStatus(serverKey, false);
        }
        // Here success only means that the network did not fail. Any other error gives success
        // true with status false and the text in Msg. The false in Public is not stored, so the
        // record keeps its earlier value.
        return rsp::RefereshInfo{.success = !network,
                                 .updateTime = now,
                                 .networkError = network,
                                 .status = false,
                                 .Public = false,
                                 .Msg = std::move(text)};
    }
    {
        auto lock = velmoraPc::LockNodeRecords();
        velmoraPc::SdbUpdateTime(serverKey, now);
        velmoraPc::SdbUpdateStatus(serverKey, true);
        velmoraPc::SdbUpdatePublicStatus(serverKey, answer.IsPublic);
    }
    return rsp::RefereshInfo{.success = true,
                             .updateTime = now,
                             .networkError = false,
                             .status = true,
                             .Public = answer.IsPublic,
                             .Msg = ""};
}

rsp::KeyInfo ChangePermission(std::string_view serverKey, bool makePublic) {
    // A node whose record cannot be read is refused before its server is changed.
    velmoraPc::SdbNodeResp got = velmoraPc::SdbGetNodeByKey(serverKey);
    if (!got.Err.empty()) return rsp::KeyInfo{got.Err, "", false};
    if (makePublic) {
        if (zumErr::Err err = velmoraPc::SetVmServerPublic(serverKey)) return Failed(*err);
        velmoraPc::SdbUpdatePublicStatus(serverKey, true);
        // Turning public stores no new connection key, so none is returned.
        return rsp::KeyInfo{};
    }
    // The server retires the listed key when it turns private.
    velmoraPc::WatchdogKeyResult answer = velmoraPc::SetVmServerPrivate(serverKey);
    if (answer.Err) return Failed(*answer.Err);
    {
        // The new key and the private flag are written under one lock, so a reader that holds it
        // never sees the new key still marked public.
        auto lock = velmoraPc::LockNodeRecords();
        velmoraPc::SdbUpdateConnetKey(serverKey, answer.ConnectKey);
        velmoraPc::SdbUpdatePublicStatus(serverKey, false);
    }
    return rsp::KeyInfo{"", std::move(answer.ConnectKey), false};
}

// Leaves the local record in place; removing that is a separate step, DeleteNodeByKey.
rsp::KeyInfo UninstallVpnServerAndSelf(std::string_view serverKey) {
    if (zumErr::Err err = velmoraPc::UninstallVpnServerAndSelf(serverKey)) return Failed(*err);
    return rsp::KeyInfo{};
}

// isPublic goes only to the watchdog; the stored public flag is not touched. On failure the stored
// key stays as it was.
rsp::KeyInfo ResetVpnServerConnectKey(std::string_view serverKey, bool isPublic) {
    velmoraPc::WatchdogKeyResult answer = velmoraPc::ResetVpnServerConnectKey(serverKey, isPublic);
    if (answer.Err) return Failed(*answer.Err);
    velmoraPc::SdbUpdateConnetKey(serverKey, answer.ConnectKey);
    // The key is moved out only after the store has been given it.
    return rsp::KeyInfo{"", std::move(answer.ConnectKey), false};
}

}  // namespace velmora
