/*
 * Turns each Put into one binary file under the corpus root, with two sets as the memory of the
 * run: targets already cleaned and bytes already stored.
 */
#include "seedWriter.h"

#include <filesystem>
#include <fstream>

#include "zumErr/zumErr.h"

namespace fuzzSeeds {

namespace fs = std::filesystem;

SeedWriter::SeedWriter(std::string corpusRoot) : root_(std::move(corpusRoot)) {}

void SeedWriter::Put(std::string_view target, std::string_view name, std::string_view bytes) {
    const fs::path dir = fs::path(root_) / target;
    // Only the first insert reports true; cleaning again on a later Put would delete seeds of this
    // same run.
    if (cleared_.insert(std::string(target)).second) {
        fs::create_directories(dir);
        for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
            if (e.path().filename().string().rfind("gen-", 0) == 0) fs::remove(e.path());
        }
    }
    if (!writtenBytes_.emplace(target, bytes).second) return;
    const fs::path file = dir / ("gen-" + std::string(name));
    // A plain stream keeps the usual 0644 mode, so git records no executable bit.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes, so the check below also catches a failed open or buffered write.
    out.close();
    if (!out) throw zumErr::Error("[SeedWriter] cannot write " + file.string());
    ++written_;
}

}  // namespace fuzzSeeds
