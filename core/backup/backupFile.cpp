/*
 * Reads a backup file into memory under a size limit and replaces one atomically, reporting
 * failures as text for the user. The type and size checks use the open descriptor rather than the
 * path, so they hold for the very file that is read, even if the path is replaced meanwhile.
 */
#include "backup/backupFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "zumFile/uniqueFd.h"
#include "zumFile/zumFile.h"

namespace backup {
namespace {

FileRead Unreadable(const std::string& reason) {
    return FileRead{{}, "The backup file could not be read: " + reason};
}

FileRead TooLarge(uint64_t maxBytes) {
    return FileRead{{},
                    "The file is too large to be a node backup (more than " +
                        std::to_string(maxBytes >> 20) + " MiB)."};
}

}  // namespace

FileRead ReadBackupFile(const std::string& path, uint64_t maxBytes) {
    zumFile::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) return Unreadable(path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) return Unreadable(path + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return Unreadable(path + " is not a regular file.");
    if (uint64_t(st.st_size) > maxBytes) return TooLarge(maxBytes);

    FileRead read;
    // The extra byte leaves room for the read that returns 0 at the end of the file. Without it
    // the buffer of an unchanged file would be full and have to grow first.
    read.Bytes.resize(size_t(st.st_size) + 1);
    size_t got = 0;
    for (;;) {
        if (got == read.Bytes.size()) {
            if (got > maxBytes) return TooLarge(maxBytes);
            // One byte above the limit is enough to prove the file too large. With a limit of 100,
            // a full buffer of 60 grows to 101, not 120.
            read.Bytes.resize(std::min<uint64_t>(got * 2, maxBytes + 1));
        }
        ssize_t n = ::read(fd.Get(), read.Bytes.data() + got, read.Bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Unreadable(path + ": " + std::strerror(errno));
        }
        if (n == 0) break;
        got += size_t(n);
    }
    if (got > maxBytes) return TooLarge(maxBytes);
    read.Bytes.resize(got);
    return read;
}

std::string WriteBackupFile(const std::string& path, std::string_view bytes) {
    if (zumErr::Err err = zumFile::WriteFileAtomic(path, bytes, 0600)) {
        return "The backup could not be written: " + err->Text();
    }
    return "";
}

}  // namespace backup
