#include "update/bundleInstall.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace bundleInstall {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw zumErr::Error("[InstallBundleAtomically] " + what);
}

// A new empty folder next to `target`, hidden, with the given role in its name.
std::string MustMakeSibling(const std::string& target, const std::string& role) {
    const fs::path path(target);
    std::string pattern =
        (path.parent_path() / ("." + path.filename().string() + "." + role + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw zumErr::SysError("[InstallBundleAtomically] mkdtemp", errno);
    return pattern;
}

void MustCopyTree(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // Folder modes are set once their contents are written, deepest first.
    std::vector<std::pair<fs::path, fs::perms>> folders;
    for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path destination = to / it->path().lexically_relative(from);
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0)
            throw zumErr::SysError("[InstallBundleAtomically] lstat " + it->path().string(), errno);
        const fs::perms mode = fs::perms(st.st_mode & 07777);
        if (S_ISDIR(st.st_mode)) {
            fs::create_directory(destination, ec);
            folders.emplace_back(destination, mode);
        } else if (S_ISREG(st.st_mode)) {
            fs::copy_file(it->path(), destination, ec);
            if (!ec) fs::permissions(destination, mode, ec);
        } else {
            Fail("not a regular file: " + it->path().string());
        }
        if (ec) break;
    }
    for (auto folder = folders.rbegin(); !ec && folder != folders.rend(); ++folder)
        fs::permissions(folder->first, folder->second, ec);
    if (ec) Fail("cannot copy " + from.string() + ": " + ec.message());
}

void RemoveQuietly(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec)
        std::fprintf(stderr, "velmora: cannot remove %s: %s\n", path.c_str(), ec.message().c_str());
}

void MustInstall(const std::string& sourceBundle, const std::string& target) {
    struct stat source {};
    if (::lstat(sourceBundle.c_str(), &source) != 0 || !S_ISDIR(source.st_mode))
        Fail("not a bundle folder: " + sourceBundle);
    std::error_code ec;
    fs::create_directories(fs::path(target).parent_path(), ec);
    if (ec) Fail("cannot make " + fs::path(target).parent_path().string() + ": " + ec.message());

    const std::string fresh = MustMakeSibling(target, "new");
    try {
        MustCopyTree(sourceBundle, fresh);
        ::chmod(fresh.c_str(), source.st_mode & 07777);
    } catch (...) {
        RemoveQuietly(fresh);
        throw;
    }

    struct stat existing {};
    std::string old;
    if (::lstat(target.c_str(), &existing) == 0) {
        // rename() replaces an empty folder, so the reserved name takes the old bundle.
        old = MustMakeSibling(target, "old");
        if (::rename(target.c_str(), old.c_str()) != 0) {
            const int error = errno;
            RemoveQuietly(fresh);
            ::rmdir(old.c_str());
            throw zumErr::SysError("[InstallBundleAtomically] move the old bundle away", error);
        }
    }
    if (::rename(fresh.c_str(), target.c_str()) != 0) {
        const int error = errno;
        if (!old.empty() && ::rename(old.c_str(), target.c_str()) != 0)
            std::fprintf(stderr, "velmora: the old bundle stays at %s\n", old.c_str());
        RemoveQuietly(fresh);
        throw zumErr::SysError("[InstallBundleAtomically] move the new bundle in", error);
    }
    if (!old.empty()) RemoveQuietly(old);
}

}  // namespace

zumErr::Err InstallBundleAtomically(const std::string& sourceBundle, const std::string& target) {
    return zumErr::PanicToError([&] { MustInstall(sourceBundle, target); });
}

}  // namespace bundleInstall
