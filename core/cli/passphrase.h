// Where the passphrase of a backup comes from: asked on the terminal without
// echo, or the first line of a file for scripts. Never from an argument, which
// every user of the computer can read in the process list.
#pragma once

#include <string>

#include "cliCommand.h"

namespace velmoraCli {

struct PassphraseRead {
    std::string Passphrase;
    std::string Err;  // why there is none, for the user
};

// From --passphrase-file when given, else from the terminal on standard
// input; `twice` asks a second time and refuses two different entries.
PassphraseRead ReadPassphrase(const Args& args, bool twice);

}  // namespace velmoraCli
