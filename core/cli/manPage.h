// The manual page velmora(1), made from the commands' own help texts so that
// the two never disagree.
#pragma once

#include <string>
#include <vector>

#include "cliCommand.h"

namespace velmoraCli {

// The page in roff (man macros).
std::string ManPage(const std::vector<Command>& commands, const std::string& version);

}  // namespace velmoraCli
