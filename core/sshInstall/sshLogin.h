// Logging in on a connected SSH session with the method the user chose.
#pragma once

#include "sshInstall/sshInstall.h"
#include "sshInstall/sshLibrary.h"

namespace sshInstall {

// Tries the request's method once; the secret is wiped before it returns.
// Installed means logged in; any other outcome comes with its message.
Result LogIn(const SshLibrary& lib, ssh_session session, Request& request);

}  // namespace sshInstall
