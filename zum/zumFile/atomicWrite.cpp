#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "zumFile/uniqueFd.h"
#include "zumFile/zumFile.h"

namespace zumFile {
namespace {

zumErr::Error PathError(const std::string& op, const std::string& path, int err) {
    return zumErr::SysError(op + " " + path, err);
}

zumErr::Err WriteAll(int fd, std::string_view data, const std::string& path) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return PathError("write", path, errno);
        }
        data.remove_prefix(size_t(n));
    }
    return std::nullopt;
}

// Temporaries of writers killed before their rename would pile up beside the
// file. One younger than a minute may be another process's write under way.
void RemoveStaleTemporaries(const std::string& dir, const std::string& path) {
    namespace fs = std::filesystem;
    const std::string prefix = fs::path(path).filename().string() + ".tmp-";
    const auto staleBefore = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.path().filename().string().starts_with(prefix)) continue;
        if (!fs::is_regular_file(entry.symlink_status(ec)) || ec) continue;
        const auto written = fs::last_write_time(entry.path(), ec);
        if (!ec && written < staleBefore) fs::remove(entry.path(), ec);
    }
}

zumErr::Err SyncDir(const std::string& dir) {
    UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0 || ::fsync(fd.Get()) != 0) return PathError("fsync", dir, errno);
    return std::nullopt;
}

}  // namespace

zumErr::Err WriteFileAtomic(const std::string& path, std::string_view content, mode_t mode) {
    if (path.empty()) return zumErr::Error("[WriteFileAtomic] path==\"\"");
    const std::string dir = Dir(path);
    std::string tmp = path + ".tmp-XXXXXX";
    // mkostemp makes it 0600; fchmod gives the mode asked for, mask or not.
    UniqueFd fd(::mkostemp(tmp.data(), O_CLOEXEC));
    if (fd.Get() < 0) return PathError("create", tmp, errno);
    auto fail = [&](zumErr::Error e) -> zumErr::Err {
        ::unlink(tmp.c_str());
        return e;
    };
    if (::fchmod(fd.Get(), mode) != 0) return fail(PathError("chmod", tmp, errno));
    if (auto err = WriteAll(fd.Get(), content, tmp)) return fail(*err);
    if (::fsync(fd.Get()) != 0) return fail(PathError("fsync", tmp, errno));
    if (::close(fd.Release()) != 0) return fail(PathError("close", tmp, errno));
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(PathError("rename", tmp, errno));
    RemoveStaleTemporaries(dir, path);
    // The rename only lasts a crash once the folder entry is on disk too.
    return SyncDir(dir);
}

}  // namespace zumFile
