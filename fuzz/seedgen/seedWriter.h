// Writes generated seed inputs into the fuzz corpus folders. Generated seeds
// are named gen-<name>; the first write into a target's folder removes the
// gen- files of the previous run there, so a seed that is no longer made
// does not linger beside the new ones. Bytes already written into the same
// folder are not written again under a second name.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace fuzzSeeds {

class SeedWriter {
  public:
    explicit SeedWriter(std::string corpusRoot);

    // Throws zumErr::Error when the file cannot be written.
    void Put(std::string_view target, std::string_view name, std::string_view bytes);
    size_t Written() const { return written_; }

  private:
    std::string root_;
    std::set<std::string, std::less<>> cleared_;
    std::set<std::pair<std::string, std::string>> writtenBytes_;
    size_t written_ = 0;
};

}  // namespace fuzzSeeds
