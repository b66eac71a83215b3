// A temporary data folder for the node store (XDG_DATA_HOME points at it) while a benchmark
// runs; removed with its contents at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class BenchDataHome {
  public:
    BenchDataHome() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) return;
        path_ = tmpl;
        ::setenv("XDG_DATA_HOME", tmpl.c_str(), 1);
    }
    ~BenchDataHome() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    BenchDataHome(const BenchDataHome&) = delete;
    BenchDataHome& operator=(const BenchDataHome&) = delete;

    // Empty when no folder could be made.
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};
