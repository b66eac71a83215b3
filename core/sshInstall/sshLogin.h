// Logging in on a connected SSH session with the method the user chose.
#pragma once

#include <libssh/libssh.h>

#include "sshInstall/sshInstall.h"

namespace sshInstall {

// Tries the request's method once; the secret is wiped before it returns.
// Installed means logged in; any other outcome comes with its message.
Result LogIn(ssh_session session, Request& request);

}  // namespace sshInstall
