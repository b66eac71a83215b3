/*
 * Turns pasted server key text into a connection key or into one message for the user.
 * AcquireConnectKey checks the text and the store before it calls the watchdog, and only after a
 * network failure does it try a bare TCP connection to tell whose side has to act. ToGetNodeInfo
 * then copies the result for the window layer; ErrShouldOpenPort is not copied, since the code in
 * ErrInfo already marks that case.
 */
#include "watchdog/getVmServerConnectKey.h"

#include "store/store.h"
#include "vm2WatchdogPublic/vm2WatchdogPublic.h"
#include "zumFile/zumFile.h"
#include "zumLog/zumLog.h"
#include "zumNet/zumNet.h"

namespace watchdog {
namespace {

constexpr std::string_view kMsgPaste =
    "Please paste the text to make sure you complete the process successfully.";
constexpr std::string_view kMsgCheck = "Please check the text to make sure your copy is correct.";
constexpr std::string_view kMsgUsed =
    "This server is already used. Please add a new provider node.";
constexpr std::string_view kMsgNetwork = "Network error. Please check the WiFi or Cellular.";

// Records added before server keys were trimmed may still hold the blanks of the paste.
bool IsStored(std::string_view serverKey) {
    // Only the stored side is trimmed here, so the caller must pass trimmed text or a match is
    // missed. Whole texts are compared: the same ip with another k counts as a different server.
    for (const store::NodeModel& node : store::SdbGetNodeList()) {
        if (zumFile::TrimAsciiSpace(node.ManagerKey) == serverKey) return true;
    }
    return false;
}

GetVmServerConnectKeyResp Message(std::string_view msg) {
    GetVmServerConnectKeyResp out;
    out.ErrMsg = msg;
    return out;
}

}  // namespace

GetVmServerConnectKeyResp AcquireConnectKey(std::string_view pastedText,
                                            const ConnectKeyTimeouts& timeouts) {
    std::string_view text = zumFile::TrimAsciiSpace(pastedText);
    if (text.empty()) return Message(kMsgPaste);
    // Comes before the store lookup, so malformed text gets the check message even when a record
    // holds the same text.
    WatchDogClientResult client = newWatchDogClientWithKey(text, timeouts.call);
    if (client.Err) return Message(kMsgCheck);
    if (IsStored(text)) return Message(kMsgUsed);

    WatchdogKeyResult got = client.Client.GetVpnServerConnectKey();
    if (got.Err) {
        std::string why = got.Err->Text();
        zumLog::Log("[GetVmServerConnectKey] watchdog call failed", why);
        if (!zumNet::IsErrorMsgNetwork(why)) return Message(kMsgCheck);
        GetVmServerConnectKeyResp out;
        out.IsNetworkError = true;
        // The text already gave a client, so Host is filled here. A port that opens gives the
        // network message; one that does not gives the open-port code.
        if (hostCanBeConnectTcp(parseHostAndPskString(text).Host, timeouts.portTest)) {
            out.ErrMsg = kMsgNetwork;
        } else {
            out.ErrMsg = kErrShouldOpenPortCode;
            out.ErrShouldOpenPort = true;
        }
        return out;
    }
    GetVmServerConnectKeyResp out;
    out.ConnectKey = std::move(got.ConnectKey);
    // This is the bare ip value, without the brackets and port of the dial address.
    out.SelfIp = vm2WatchdogPublic::UnmarshalAndVerifyConfigS(text).Config.ServerIp;
    return out;
}

rsp::GetNodeInfo ToGetNodeInfo(const GetVmServerConnectKeyResp& resp) {
    rsp::GetNodeInfo info;
    info.NodeKey = resp.ConnectKey;
    info.NodeIp = resp.SelfIp;
    info.ErrInfo = resp.ErrMsg;
    info.networkError = resp.IsNetworkError;
    return info;
}

rsp::GetNodeInfo GetVmServerConnectKey(std::string_view pastedText) {
    return ToGetNodeInfo(AcquireConnectKey(pastedText));
}

}  // namespace watchdog
