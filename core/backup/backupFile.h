// Reading and writing the backup file itself.
#pragma once

#include <cstdint>
#include <string>

namespace backup {

struct FileRead {
    std::string Bytes;
    std::string Msg;  // the user's message when the file could not be read
};
// Refuses anything but a regular file, and one above maxBytes before reading
// it (and should it grow meanwhile, once more than maxBytes came).
FileRead ReadBackupFile(const std::string& path, uint64_t maxBytes);

// Replaces path atomically with a file readable by its owner only; the
// user's message on failure, else empty.
std::string WriteBackupFile(const std::string& path, std::string_view bytes);

}  // namespace backup
