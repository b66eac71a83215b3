// The node store's data folder (XDG_DATA_HOME) while a benchmark runs: a temporary folder,
// removed with its contents at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>

#include "support/TempDir.h"

class BenchDataHome {
  public:
    BenchDataHome() {
        if (!folder_.path().empty()) ::setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
    }

    // Empty when no folder could be made.
    std::filesystem::path Path() const { return folder_.path(); }

  private:
    TempDir folder_;
};
