#include "update/bundleInstall.h"

#include <fcntl.h>
#include <stdio.h>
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

// Siblings of `target` made by installs: hidden, with the role in their name.
std::string SiblingPrefix(const std::string& target, const std::string& role) {
    return "." + fs::path(target).filename().string() + "." + role + "-";
}

// A new empty folder next to `target`, hidden, with the given role in its name.
std::string MustMakeSibling(const std::string& target, const std::string& role) {
    std::string pattern =
        (fs::path(target).parent_path() / (SiblingPrefix(target, role) + "XXXXXX")).string();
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

// Once a bundle is installed whole, what earlier installs left beside it
// (killed half-way, or failing to remove) is garbage.
void RemoveLeftovers(const std::string& target) {
    const std::string copies = SiblingPrefix(target, "install");
    const std::string olds = SiblingPrefix(target, "old");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(target).parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(copies) || name.starts_with(olds)) RemoveQuietly(entry.path());
    }
}

// For file systems that cannot exchange two names: the old bundle is moved
// away, then the new one moved in. A process killed between the two leaves no
// bundle at `target` (the old one waits beside it).
void MustSwapInTwoSteps(const std::string& fresh, const std::string& target) {
    const std::string old = MustMakeSibling(target, "old");
    // rename() replaces an empty folder, so the reserved name takes the old bundle.
    if (::rename(target.c_str(), old.c_str()) != 0) {
        const int error = errno;
        ::rmdir(old.c_str());
        throw zumErr::SysError("[InstallBundleAtomically] move the old bundle away", error);
    }
    if (::rename(fresh.c_str(), target.c_str()) != 0) {
        const int error = errno;
        if (::rename(old.c_str(), target.c_str()) != 0)
            std::fprintf(stderr, "velmora: the old bundle stays at %s\n", old.c_str());
        throw zumErr::SysError("[InstallBundleAtomically] move the new bundle in", error);
    }
}

// Puts `fresh` at `target`. Over an installed bundle the two names are
// exchanged in one step, so at every moment `target` holds the old bundle or
// the new one, whole.
void MustSwapIn(const std::string& fresh, const std::string& target) {
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) != 0) {
        if (::rename(fresh.c_str(), target.c_str()) != 0)
            throw zumErr::SysError("[InstallBundleAtomically] move the new bundle in", errno);
        return;
    }
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0)
        return;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        throw zumErr::SysError("[InstallBundleAtomically] exchange the bundles", error);
    MustSwapInTwoSteps(fresh, target);
}

void MustInstall(const std::string& sourceBundle, const std::string& target) {
    struct stat source {};
    if (::lstat(sourceBundle.c_str(), &source) != 0 || !S_ISDIR(source.st_mode))
        Fail("not a bundle folder: " + sourceBundle);
    std::error_code ec;
    fs::create_directories(fs::path(target).parent_path(), ec);
    if (ec) Fail("cannot make " + fs::path(target).parent_path().string() + ": " + ec.message());

    const std::string fresh = MustMakeSibling(target, "install");
    try {
        MustCopyTree(sourceBundle, fresh);
        ::chmod(fresh.c_str(), source.st_mode & 07777);
        MustSwapIn(fresh, target);
    } catch (...) {
        RemoveQuietly(fresh);
        throw;
    }
    // After an exchange `fresh` holds the old bundle; after a move it is gone.
    RemoveLeftovers(target);
}

}  // namespace

zumErr::Err InstallBundleAtomically(const std::string& sourceBundle, const std::string& target) {
    return zumErr::PanicToError([&] { MustInstall(sourceBundle, target); });
}

}  // namespace bundleInstall
