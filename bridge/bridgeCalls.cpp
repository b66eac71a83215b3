// One function per entry of the core's table: write the arguments, call the
// entry, read a fresh result.
#include "VelmoraBridge.h"
#include "bridgeCodec.h"
#include "velmoraCoreExports.h"

namespace vmBridge {
namespace {

// Turns typed C++ calls into exchanges of packed blocks with the core. Each function that passes
// data through a block builds its own CallBlock, writes the arguments in the order the entry reads
// them, and unpacks the answer while that block is still in scope, so no state is shared between
// calls here. The small helpers cover the common shapes, text or a flag as the answer, and the
// rest spell out their arguments. Calls run on the caller's thread and return only when the entry
// does.
std::string CallForText(CoreEntry entry) {
    CallBlock call;
    return call.Call(entry).ReadStringUTF8();
}

// For entries that take a single text; those with two arguments write them out themselves, so that
// the order stays visible.
std::string CallForText(CoreEntry entry, const std::string& argument) {
    CallBlock call;
    call.Args().WriteStringUTF8(argument);
    return call.Call(entry).ReadStringUTF8();
}

bool CallForFlag(CoreEntry entry) {
    CallBlock call;
    return call.Call(entry).ReadBool();
}

}  // namespace

// Uses no block, as nothing is passed or returned. The leading :: selects the core's entry;
// without it the function would call itself.
void CreatDb() {
    ::CreatDb();
}

// The node travels as one whole record. Failure comes back inside the result, where callers test
// ErrContent, and not as an exception raised here.
AddServerErrorInfo AddServer(const NodeModel& node) {
    CallBlock call;
    rsp::WriteRecord(call.Args(), node);
    return rsp::ReadRecord<AddServerErrorInfo>(call.Call(::AddServer));
}

// Both arguments are plain texts, so swapping the two writes would still compile and would send
// the new name as the key. An empty answer means success.
std::string RenameNode(const std::string& managerKey, const std::string& newName) {
    CallBlock call;
    call.Args().WriteStringUTF8(managerKey);
    call.Args().WriteStringUTF8(newName);
    return call.Call(::RenameNode).ReadStringUTF8();
}

std::string SelectNode(const std::string& managerKey) {
    return CallForText(::SelectNode, managerKey);
}

// The optional lets the answer "no node" differ from a node whose fields are empty.
std::optional<NodeModel> GetSelectedNode() {
    CallBlock call;
    return ReadOptionalNodeModel(call.Call(::GetSelectedNode));
}

// The answer is not read, so a caller learns nothing of the outcome here and has to fetch the list
// or the selected node again.
void DeleteNodeByKeyAndAutoSelect(const std::string& managerKey) {
    CallBlock call;
    call.Args().WriteStringUTF8(managerKey);
    call.Call(::DeleteNodeByKeyAndAutoSelect);
}

// Returns a list of its own on each call; changing it does not touch the stored nodes.
std::vector<NodeModel> GetNodeList() {
    CallBlock call;
    return ReadNodeModelList(call.Call(::GetNodeList));
}

// Blocks the calling thread until the core has answered, so a window has to call it from a worker
// thread.
RefereshInfo RefreshVpnServer_NotAllowInMainThread(const std::string& managerKey) {
    CallBlock call;
    call.Args().WriteStringUTF8(managerKey);
    return rsp::ReadRecord<RefereshInfo>(call.Call(::RefreshVpnServer_NotAllowInMainThread));
}

GetNodeInfo GetVmServerConnectKey(const std::string& pastedText) {
    CallBlock call;
    call.Args().WriteStringUTF8(pastedText);
    return rsp::ReadRecord<GetNodeInfo>(call.Call(::GetVmServerConnectKey));
}

// The key goes first and the flag second; the block has to be filled in exactly this order.
KeyInfo ChangePermission(const std::string& managerKey, bool makePublic) {
    CallBlock call;
    call.Args().WriteStringUTF8(managerKey);
    call.Args().WriteBool(makePublic);
    return rsp::ReadRecord<KeyInfo>(call.Call(::ChangePermission));
}

KeyInfo UninstallVpnServerAndSelf(const std::string& managerKey) {
    CallBlock call;
    call.Args().WriteStringUTF8(managerKey);
    return rsp::ReadRecord<KeyInfo>(call.Call(::UninstallVpnServerAndSelf));
}

std::string GetInstallWatchdogShellCommand() {
    return CallForText(::GetInstallWatchdogShellCommand);
}

// Same argument layout as ChangePermission, but sent to a different entry.
KeyInfo ResetVpnServerConnectKey(const std::string& managerKey, bool isPublic) {
    CallBlock call;
    call.Args().WriteStringUTF8(managerKey);
    call.Args().WriteBool(isPublic);
    return rsp::ReadRecord<KeyInfo>(call.Call(::ResetVpnServerConnectKey));
}

bool ServerNeedAutoUpdate() {
    return CallForFlag(::ServerNeedAutoUpdate);
}

// Sends the wanted state itself, not a toggle, so repeating a call with the same value asks for
// the same state.
void ServerChangeAutoUpdate(bool on) {
    CallBlock call;
    call.Args().WriteBool(on);
    call.Call(::ServerChangeAutoUpdate);
}

bool NeedUpdateForVersion(const std::string& version) {
    CallBlock call;
    call.Args().WriteStringUTF8(version);
    return call.Call(::NeedUpdateForVersion).ReadBool();
}

// Nothing is reported back; NeedUpdateForVersion is the call that asks about a version.
void DontUpdateForVerion(const std::string& version) {
    CallBlock call;
    call.Args().WriteStringUTF8(version);
    call.Call(::DontUpdateForVerion);
}

bool CheckTimeZoneValid() {
    return CallForFlag(::CheckTimeZoneValid);
}

std::string GetEocLink() {
    return CallForText(::GetEocLink);
}
std::string GetHelpLink() {
    return CallForText(::GetHelpLink);
}
std::string GetFeedbackLink() {
    return CallForText(::GetFeedbackLink);
}
std::string GetFaceBookLink() {
    return CallForText(::GetFaceBookLink);
}
std::string GetTwitterLink() {
    return CallForText(::GetTwitterLink);
}
std::string GetRedditLink() {
    return CallForText(::GetRedditLink);
}
std::string GetGithubLink() {
    return CallForText(::GetGithubLink);
}
std::string GetPrivacyLink() {
    return CallForText(::GetPrivacyLink);
}
std::string GetTermsOfUseLink() {
    return CallForText(::GetTermsOfUseLink);
}
std::string GetLicenseLink() {
    return CallForText(::GetLicenseLink);
}
std::string GetServerLicensesWebsiteUrl() {
    return CallForText(::GetServerLicensesWebsiteUrl);
}
std::string GetDownloadUrl() {
    return CallForText(::GetDownloadUrl);
}

// Takes no arguments, so the block goes out empty and serves only to carry the answer back.
ReleseInfo CheckUpdate() {
    CallBlock call;
    return rsp::ReadRecord<ReleseInfo>(call.Call(::CheckUpdate));
}

// Archive first, destination second; as both are texts, a swap would go unnoticed by the compiler.
// Failure arrives as an empty string.
std::string UnzipFileToPath(const std::string& zipPath, const std::string& destFolder) {
    CallBlock call;
    call.Args().WriteStringUTF8(zipPath);
    call.Args().WriteStringUTF8(destFolder);
    return call.Call(::UnzipFileToPath).ReadStringUTF8();
}

std::string GetCommidId() {
    return CallForText(::GetCommidId);
}

// Passes the pointer straight through without a block. It is a plain function pointer, so a lambda
// that captures state cannot be used, and whatever the handler needs must be reachable globally.
void SetDiskAlertHandler(void (*handler)(const char* message)) {
    ::SetDiskAlertHandler(handler);
}

}  // namespace vmBridge
