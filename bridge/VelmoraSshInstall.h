// Window-side calls of the install over SSH (added entries of the core's
// table). One install: SshInstallBegin gives its id; SshInstallRun does it on a
// background thread while the main thread polls and may cancel. Qt-free, so
// the window layer and the command-line client share it.
#pragma once

#include <cstdint>
#include <string>

#include "BridgeRecords.h"

namespace vmBridge {

using rsp::SshInstallProgress;
using rsp::SshInstallRequest;
using rsp::SshInstallResult;

// Outcome texts of SshInstallResult that the callers branch on.
inline constexpr char kSshInstalled[] = "installed";
inline constexpr char kSshUnknownHostKey[] = "unknownHostKey";
inline constexpr char kSshHostKeyChanged[] = "hostKeyChanged";
inline constexpr char kSshCancelled[] = "cancelled";
inline constexpr char kSshNeedsPassphrase[] = "needsPassphrase";

// Stage texts of SshInstallProgress.
inline constexpr char kSshConnecting[] = "connecting";
inline constexpr char kSshInstalling[] = "installing";
inline constexpr char kSshDone[] = "done";

int64_t SshInstallBegin();
// Background: talks to the server for up to the request's time limit. The
// request's Secret is wiped, here and in the core, once it was handed over.
SshInstallResult SshInstallRun(int64_t id, SshInstallRequest& request);
SshInstallProgress SshInstallPoll(int64_t id);
void SshInstallCancel(int64_t id);

// Overwrites a password or passphrase held in a string and empties it.
void WipeSecret(std::string& secret) noexcept;

}  // namespace vmBridge
