// The install itself, run by Run on the session it was given.
#pragma once

#include "sshInstall/installSession.h"
#include "sshInstall/sshInstall.h"

namespace sshInstall {

Result RunInstall(Session& session, Request request);

}  // namespace sshInstall
