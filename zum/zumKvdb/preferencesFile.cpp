#include "zumKvdb/preferencesFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "zumFile/uniqueFd.h"
#include "zumFile/zumFile.h"

namespace zumKvdb::detail {
namespace {

zumErr::Error PathError(const std::string& op, const std::string& path, int err) {
    return zumErr::SysError("[zumKvdb] " + op + " " + path, err);
}

zumErr::Err MkdirAll0700(const std::string& dir) {
    if (dir.empty() || dir == "/" || dir == ".") return std::nullopt;
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode) ? zumErr::Err() : PathError("mkdir", dir, ENOTDIR);
    }
    if (auto err = MkdirAll0700(zumFile::Dir(dir))) return err;
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return PathError("mkdir", dir, errno);
    return std::nullopt;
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
    zumFile::UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0 || ::fsync(fd.Get()) != 0) return PathError("fsync", dir, errno);
    return std::nullopt;
}

}  // namespace

zumErr::Err ReadPreferencesFile(const std::string& path, TextMap& values) {
    std::string text;
    try {
        text = zumFile::MustReadFile(path);
    } catch (const zumErr::Error& e) {
        if (zumFile::ErrorIsFileNotFound(e)) {
            values.clear();
            return std::nullopt;
        }
        return e;
    }
    try {
        auto json = nlohmann::json::parse(text);
        if (!json.is_object()) return zumErr::Error("[zumKvdb] preferences are not a JSON object");
        TextMap parsed;
        for (auto& [k, v] : json.items()) {
            if (!v.is_string()) {
                return zumErr::Error("[zumKvdb] preference " + k + " is not a text");
            }
            parsed.emplace(k, v.get<std::string>());
        }
        values = std::move(parsed);
        return std::nullopt;
    } catch (const nlohmann::json::exception& e) {
        return zumErr::Error(std::string("[zumKvdb] ") + e.what());
    }
}

zumErr::Err WritePreferencesFile(const std::string& path, const TextMap& values) {
    std::string text;
    try {
        text = nlohmann::json(values).dump(2) + "\n";
    } catch (const nlohmann::json::exception& e) {
        return zumErr::Error(std::string("[zumKvdb] ") + e.what());
    }
    std::string dir = zumFile::Dir(path);
    if (auto err = MkdirAll0700(dir)) return err;
    std::string tmp = path + ".tmp-XXXXXX";
    zumFile::UniqueFd fd(::mkostemp(tmp.data(), O_CLOEXEC));
    if (fd.Get() < 0) return PathError("create", tmp, errno);
    auto fail = [&](zumErr::Error e) -> zumErr::Err {
        ::unlink(tmp.c_str());
        return e;
    };
    if (::fchmod(fd.Get(), 0600) != 0) return fail(PathError("chmod", tmp, errno));
    if (auto err = WriteAll(fd.Get(), text, tmp)) return fail(*err);
    if (::fsync(fd.Get()) != 0) return fail(PathError("fsync", tmp, errno));
    if (::close(fd.Release()) != 0) return fail(PathError("close", tmp, errno));
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(PathError("rename", tmp, errno));
    RemoveStaleTemporaries(dir, path);
    // The rename only lasts a crash once the folder entry is on disk too.
    return SyncDir(dir);
}

}  // namespace zumKvdb::detail
