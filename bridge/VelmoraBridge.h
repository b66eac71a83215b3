// Window-side bridge: one function per operation of the core's exported table.
//
// Each call packs its arguments into one block, calls the core's exported entry
// and unpacks a fresh result. Qt-free, so the window layer and the command-line
// client share it. Operations marked "background" may talk to a server for up
// to about 40 s and must not run on the window's main thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "BridgeRecords.h"

namespace vmBridge {

// The records, as the core writes and reads them.
using rsp::AddServerErrorInfo;
using rsp::GetNodeInfo;
using rsp::KeyInfo;
using rsp::NodeModel;
using rsp::RefereshInfo;
using rsp::ReleseInfo;

// Main thread, once at start, before any other call.
void CreatDb();

AddServerErrorInfo AddServer(const NodeModel& node);  // background
std::string RenameNode(const std::string& managerKey, const std::string& newName);
std::string SelectNode(const std::string& managerKey);
std::optional<NodeModel> GetSelectedNode();
void DeleteNodeByKeyAndAutoSelect(const std::string& managerKey);
std::vector<NodeModel> GetNodeList();
RefereshInfo RefreshVpnServer_NotAllowInMainThread(const std::string& managerKey);  // background
GetNodeInfo GetVmServerConnectKey(const std::string& pastedText);                   // background
KeyInfo ChangePermission(const std::string& managerKey, bool makePublic);           // background
KeyInfo UninstallVpnServerAndSelf(const std::string& managerKey);                   // background
std::string GetInstallWatchdogShellCommand();
KeyInfo ResetVpnServerConnectKey(const std::string& managerKey, bool isPublic);  // background
bool ServerNeedAutoUpdate();
void ServerChangeAutoUpdate(bool on);
bool NeedUpdateForVersion(const std::string& version);
void DontUpdateForVerion(const std::string& version);
bool CheckTimeZoneValid();
std::string GetEocLink();
std::string GetHelpLink();
std::string GetFeedbackLink();
std::string GetFaceBookLink();
std::string GetTwitterLink();
std::string GetRedditLink();
std::string GetGithubLink();
std::string GetPrivacyLink();
std::string GetTermsOfUseLink();
std::string GetLicenseLink();
std::string GetServerLicensesWebsiteUrl();
std::string GetDownloadUrl();
ReleseInfo CheckUpdate();  // background
// The same check in a process of its own (velmora-update-check), so that the caller keeps
// nothing of what the HTTPS request loads; in this process when that program is missing or
// gives no answer. For a long-running caller: the window.
ReleseInfo CheckUpdateApart();  // background
// Path of the unpacked top folder, empty on failure. Background.
std::string UnzipFileToPath(const std::string& zipPath, const std::string& destFolder);
std::string GetCommidId();

// The core calls the handler with the disk-storage alert's message and ends
// the process when it returns.
void SetDiskAlertHandler(void (*handler)(const char* message));

// Additions beyond the table.
// Changes whenever a write lands in the node database, made by this process or
// another one; compare it with an earlier answer, never parse it.
std::string GetNodeStoreVersion();

// Whether the computer has a usable default route (IPv4 or IPv6) on an
// interface that is up; no when it cannot be determined.
bool isNetworkReachable();
// Tests force the answer of isNetworkReachable; nullopt restores the real check.
void SetNetworkReachableForTest(std::optional<bool> reachable);

}  // namespace vmBridge
