// The per-user folder for application data (the Application Support folder
// of the original platform).
#pragma once

#include <string>

namespace vmGetMacPath {

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share (the
// home folder from the user database when HOME is unset). Throws zumErr::Error
// when there is no home folder.
std::string MustGetAppSupportPath();

}  // namespace vmGetMacPath
