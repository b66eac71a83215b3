// Unpacking ZIP archives (stored and deflated entries, checksums verified).
// Only regular files come out: folders, symbolic links and other special
// entries are skipped. Archives are outside input: every fault raises.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace zumZip {

// Most bytes one archive may unpack to, all entries together; an archive that
// declares more is refused before anything is unpacked.
inline constexpr uint64_t kMaxTotalUnpackedSize = uint64_t(1) << 30;

// Entry name -> content of every regular-file entry.
std::map<std::string, std::string> MustZipUnarchiveToFileList(std::string_view archive);

// Writes every regular-file entry below `dir` (files get mode 0777 before the
// mask, as zumFile writes them). Absolute entry names and names leading out of
// `dir` refuse the whole archive before any file is written. Gives `dir`
// joined with the top folder of the entries, or `dir` itself when no entry is
// inside a folder.
std::string MustZipUnarchiveToDir(std::string_view archive, const std::string& dir);

}  // namespace zumZip
