#include "nodeOps/nodeOps.h"

#include <map>
#include <string>
#include <utility>

#include "nodeOps/permissionMarks.h"
#include "store/store.h"
#include "watchdog/watchdog.h"
#include "zumNet/zumNet.h"

namespace nodeOps {
namespace {

using store::NodeModel;

rsp::KeyInfo Failed(const zumErr::Error& err) {
    std::string text = err.Text();
    const bool network = zumNet::IsErrorMsgNetwork(text);
    return rsp::KeyInfo{std::move(text), "", network};
}

}  // namespace

std::optional<RefreshAsked> AskRefresh(std::string_view serverKey,
                                       zumRpcGoClientPv4::ClientContext* abandon) {
    RefreshAsked asked;
    asked.ServerKey = std::string(serverKey);
    asked.Now = store::GetNowTimeText();
    asked.PermissionMark = MarkPermission(serverKey);
    asked.Answer = watchdog::RefreshVpnServerByManageKey(serverKey, abandon);
    // An abandoned call says nothing about the node.
    if (abandon && abandon->IsClosed()) return std::nullopt;
    return asked;
}

std::vector<rsp::RefereshInfo> StoreRefreshes(const std::vector<RefreshAsked>& asked) {
    std::vector<rsp::RefereshInfo> results;
    results.reserve(asked.size());
    // One step against the user's own changes and a removal meanwhile: each
    // record is read afresh here, and a node no longer stored stays removed.
    auto lock = store::LockNodeRecords();
    // The records read so far, by server key; written when a refresh changed them.
    struct Record {
        NodeModel node;
        bool changed = false;
    };
    std::map<std::string, Record, std::less<>> records;
    std::vector<std::pair<std::string, store::NodeHealth>> health;
    for (const RefreshAsked& a : asked) {
        Record* record = nullptr;
        if (auto found = records.find(a.ServerKey); found != records.end()) {
            record = &found->second;
        } else if (store::SdbNodeResp got = store::SdbGetNodeByKey(a.ServerKey); got.Err.empty()) {
            record = &records.emplace(a.ServerKey, Record{std::move(got.Node)}).first->second;
        }
        if (a.Answer.Err) {
            std::string text = a.Answer.Err->Text();
            const bool network = zumNet::IsErrorMsgNetwork(text);
            // A network failure says nothing about the node's state, so its
            // record stays; that it could not be reached is kept as its health.
            if (record && !network) {
                record->node.UpdateTime = a.Now;
                record->node.Active = false;
                record->changed = true;
            }
            health.push_back(
                {a.ServerKey, {.Reachable = false, .CheckedAt = a.Now, .Error = text}});
            results.push_back({.success = !network,
                               .updateTime = a.Now,
                               .networkError = network,
                               .status = false,
                               .Public = false,
                               .Msg = std::move(text)});
            continue;
        }
        bool isPublic = a.Answer.IsPublic;
        if (record) {
            record->node.UpdateTime = a.Now;
            record->node.Active = true;
            record->changed = true;
            // The answer may predate a switch the user made while it travelled;
            // the switch is newer, so it stays, and the result reports it.
            if (PermissionChangedSince(a.ServerKey, a.PermissionMark)) {
                isPublic = record->node.Public;
            } else {
                record->node.Public = isPublic;
            }
        }
        health.push_back({a.ServerKey, {.Reachable = true, .CheckedAt = a.Now, .Error = ""}});
        results.push_back({.success = true,
                           .updateTime = a.Now,
                           .networkError = false,
                           .status = true,
                           .Public = isPublic,
                           .Msg = ""});
    }
    std::vector<NodeModel> toWrite;
    for (auto& [key, record] : records)
        if (record.changed) toWrite.push_back(std::move(record.node));
    // As for the single-field updates, a failed write is not reported.
    store::SdbSetServers(std::move(toWrite));
    store::SdbSetNodeHealths(health);
    return results;
}

rsp::RefereshInfo RefreshVpnServer_NotAllowInMainThread(std::string_view serverKey) {
    return StoreRefreshes({*AskRefresh(serverKey, nullptr)}).front();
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
