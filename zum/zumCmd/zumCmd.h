// Runs an external program directly (never through a shell) with this
// process's standard input, output and error, and waits for it.
#pragma once

#include <string>
#include <vector>

#include "zumErr/zumErr.h"

namespace zumCmd {

class Cmd {
  public:
    // The texts as given: program, then arguments.
    const std::vector<std::string>& Args() const { return args_; }
    // The program file that will be started (found on PATH for a bare name).
    const std::string& Path() const { return path_; }

    // Prints "> program args..." to standard output, runs, waits. A start failure
    // or a non-zero exit comes back as the error.
    zumErr::Err Run() const;
    void MustRun() const;

  private:
    friend Cmd CmdSlice(std::vector<std::string> args);
    Cmd() = default;

    std::vector<std::string> args_;
    std::string path_;
    zumErr::Err lookupErr_;  // a bare name not found on PATH; reported by Run
};

// Throws "[CmdSlice] need the path of the command" for an empty list.
Cmd CmdSlice(std::vector<std::string> args);

}  // namespace zumCmd
