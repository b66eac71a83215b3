#include <sys/stat.h>

#include <string>

#include "store/serverDb.h"
#include "store/store.h"

namespace store {
namespace {

// Identity, size and change time of one file; "-" when it does not exist.
std::string FileStamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "-";
    return std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

}  // namespace

std::string NodeStoreVersion() {
    const std::string path = MustGetServerDbPath();
    // A commit appends to the -wal file; a checkpoint rewrites the database
    // file and may remove the -wal file: between them every write shows.
    return FileStamp(path) + ";" + FileStamp(path + "-wal");
}

}  // namespace store
