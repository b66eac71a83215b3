// The servers the user has trusted: their host keys in a known-hosts file of
// the application's own (OpenSSH's format, one "host key-type key" line each),
// read and written through libssh.
#pragma once

#include <string>

#include "sshInstall/sshLibrary.h"

namespace sshInstall {

struct HostKeySeen {
    enum State { kKnown, kUnknown, kChanged, kError };
    State Is = kError;
    std::string Type;         // e.g. "ssh-ed25519"
    std::string Fingerprint;  // "SHA256:" and the unpadded base64 of the key's SHA-256
    std::string Error;        // for kError
};

// The key the connected session's server showed, against the file the session
// was told to use. A key of another type than the trusted one counts as changed.
HostKeySeen CheckHostKey(const SshLibrary& lib, ssh_session session);

// Adds the server's key to the session's known-hosts file (making its folder
// when missing); the error text, or empty.
std::string TrustHostKey(const SshLibrary& lib, ssh_session session);

}  // namespace sshInstall
