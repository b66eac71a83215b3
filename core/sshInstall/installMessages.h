// What the user reads when an install over SSH does not end well: the cause in
// plain words and what to do about it. The window and the command line show
// these texts as they are.
#pragma once

#include <string>
#include <vector>

#include "sshInstall/sshInstall.h"

namespace sshInstall {

// A result of the kind with the text; the network flag follows the kind.
Result Failure(Outcome kind, std::string message);

namespace texts {

std::string Cancelled();
std::string TimedOut(std::chrono::milliseconds limit);
std::string InvalidHost();
std::string InvalidUser();
std::string InvalidPort();
std::string NoKeyFile();

std::string HostNotFound(const std::string& host);
std::string NoAnswer(const std::string& host, int port);
std::string Unreachable(const std::string& host, int port, const std::string& reason);
std::string Refused(const std::string& host, int port);
std::string NoSsh(const std::string& host, int port, const std::string& detail);
std::string ConnectionLost(const std::string& detail);

std::string UnknownHostKey(const std::string& host, const std::string& type,
                           const std::string& fingerprint);
std::string OtherTrustedHostKey(const std::string& host, const std::string& type,
                                const std::string& fingerprint);
std::string HostKeyChanged(const std::string& host, const std::string& type,
                           const std::string& fingerprint, const std::string& knownHostsPath);
std::string KnownHostsUnusable(const std::string& knownHostsPath, const std::string& detail);

std::string WrongPassword(const std::string& user);
std::string NoPasswordLogin();
std::string KeyRefused(const std::string& user, const std::string& keyFile);
std::string AgentRefused(const std::string& user);
std::string NoAgent();
std::string SecondFactorAsked();
std::string KeyFileUnreadable(const std::string& keyFile);
std::string NotAPrivateKey(const std::string& keyFile);
std::string NeedsPassphrase(const std::string& keyFile);
std::string WrongPassphrase(const std::string& keyFile);

std::string InstallerFailed(int exitStatus, const std::vector<std::string>& lastLines);
std::string InstallerKilled(const std::string& signal, const std::vector<std::string>& lastLines);
std::string InstallerNoStatus(const std::vector<std::string>& lastLines);
std::string NoServerKey();

}  // namespace texts
}  // namespace sshInstall
