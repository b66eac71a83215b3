// The application's own update: the check against the product website, the
// unpacking of the downloaded archive, and the user's update settings (kept
// in k1UserDefault of the node store).
#pragma once

#include <chrono>
#include <string>
#include <utility>

#include "BridgeRecords.h"
#include "callTimeouts/callTimeouts.h"
#include "vm2Client/vm2Client.h"
#include "zumErr/zumErr.h"

namespace update {

// Asks the website whether a newer version exists. The body is decoded whatever
// the HTTP status; the Current... fields always describe this build.
std::pair<vm2Client::CheckUpdateMacManageResp, zumErr::Err> CheckMacManageClientUpdate(
    std::chrono::milliseconds timeout = callTimeouts::UpdateCheck());

// The answer, or empty answer fields with the error's text in ErrMsg.
rsp::ReleseInfo CheckUpdate(std::chrono::milliseconds timeout = callTimeouts::UpdateCheck());

// Unpacks the archive below destDir and gives its top-level folder, cleaned;
// empty on any failure (files already written stay).
std::string UnzipFileToPath(const std::string& zipPath, const std::string& destDir);

// Short commit id of this build.
std::string GetCommidId();

// Whether the user turned the update reminder's box on (UserAutoUpdatekey is
// set and not "0"). A failed read shows the disk-storage alert.
bool ServerNeedAutoUpdate();
void ServerChangeAutoUpdate(bool on);

// Whether the version is to be offered: true unless the user chose to skip it.
// A failed read offers it.
bool NeedUpdateForVersion(const std::string& version);
// Remembers that the user chose not to install the version.
void DontUpdateForVerion(const std::string& version);

}  // namespace update
