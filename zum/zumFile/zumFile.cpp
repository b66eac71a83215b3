/*
 * Reads, writes and deletes files, sets their permissions, creates folders and works out paths as
 * text. The Must functions throw on failure, mostly through PathError, which joins the operation,
 * the path and the system's reason. Folder creation leans on the path helpers: CleanPath brings a
 * path to one form, Dir takes its parent, and MustMkdir777 climbs parent by parent until it meets
 * a folder that exists.
 */
#include "zumFile/zumFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "zumFile/uniqueFd.h"

namespace zumFile {
namespace {

// Platform error texts read "<op> <path>: <reason>", as callers match on them.
zumErr::Error PathError(const std::string& op, const std::string& path, int err) {
    return zumErr::Error(op + " " + path + ": " + std::strerror(err), err);
}

bool IsDir(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string MustReadFile(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) throw PathError("open", path, errno);
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buf, sizeof buf);
        if (n < 0) {
            // A signal may interrupt the call before any byte has moved; that is retried, not
            // reported.
            if (errno == EINTR) continue;
            throw PathError("read", path, errno);
        }
        // Reading goes on to the end of the file instead of trusting a size, so files that report
        // size 0, as under /proc, still come back whole.
        if (n == 0) break;
        out.append(buf, size_t(n));
    }
    return out;
}

void MustWriteFile(const std::string& path, std::string_view content) {
    if (path.empty()) throw zumErr::Error("[MustWriteFile] path==\"\"");
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0777));
    if (fd.Get() < 0) throw PathError("open", path, errno);
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd.Get(), content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw PathError("write", path, errno);
        }
        // One write may take fewer bytes than offered; the next round sends the rest.
        done += size_t(n);
    }
    // Closed by hand because the destructor drops the result of close. Release comes first, so the
    // descriptor is not closed a second time.
    if (::close(fd.Release()) != 0) throw PathError("close", path, errno);
}

void MustWriteFileWithMkdir(const std::string& path, std::string_view content) {
    if (path.empty()) throw zumErr::Error("[MustWriteFile] path==\"\"");
    MustMkdirForFile777(path);
    MustWriteFile(path, content);
}

void MustDelete(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    if (ec && ec.value() != ENOENT) throw PathError("remove", path, ec.value());
}

bool ErrorIsFileNotFound(const zumErr::Error& e) {
    return e.SysErrno() == ENOENT || e.Text().find("not a directory") != std::string::npos;
}

zumErr::Err Chmod(const std::string& path, mode_t mode) {
    if (::chmod(path.c_str(), mode) == 0) return std::nullopt;
    // Saved at once, as the calls below may change errno.
    int err = errno;
    zumErr::Error e = PathError("chmod", path, err);
    if (e.Text().find("peration not permitted") != std::string::npos) {
        struct stat st {};
        // The mask 07777 brings the set-id and sticky bits into the comparison, not just the nine
        // permission bits.
        if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 07777) == mode) return std::nullopt;
    }
    return e;
}

void MustChmod(const std::string& path, mode_t mode) {
    if (auto e = Chmod(path, mode)) throw *e;
}

void MustMkdir777(const std::string& path) {
    std::string clean = CleanPath(path);
    struct stat st {};
    if (::stat(clean.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return;
        throw PathError("mkdir", path, ENOTDIR);
    }
    std::string parent = Dir(clean);
    // mkdir makes one level only, so the parent has to exist first. "/" and "." are their own
    // parents, which ends the recursion.
    if (parent != clean) MustMkdir777(parent);
    if (::mkdir(clean.c_str(), 0777) != 0) {
        int err = errno;
        if (IsDir(clean)) return;  // made by someone else meanwhile
        throw PathError("mkdir", path, err);
    }
    // The process's mask cuts the mode given to mkdir (022 turns 0777 into 0755), so the bits are
    // set again here.
    MustChmod(clean, 0777);
}

void MustMkdirForFile777(const std::string& filePath) {
    MustMkdir777(Dir(filePath));
}

std::string MustGetFullPath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return CleanPath(path);
    char buf[4096];
    if (::getcwd(buf, sizeof buf) == nullptr) throw zumErr::SysError("getwd", errno);
    return CleanPath(std::string(buf) + "/" + path);
}

bool IsInSlice(const std::vector<std::string>& list, std::string_view text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// The result is a view into text and lasts only as long as those bytes do.
std::string_view TrimAsciiSpace(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    size_t begin = text.find_first_not_of(kSpace);
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(kSpace) - begin + 1);
}

std::string CleanPath(std::string_view path) {
    if (path.empty()) return ".";
    bool rooted = path[0] == '/';
    std::vector<std::string_view> parts;
    size_t i = 0;
    // The end of the path acts as one more slash, so the last part is handled too; i then becomes
    // size + 1 and the loop ends.
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        std::string_view part = path.substr(i, j - i);
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            // A ".." removes the part before it. With none left it is dropped in a rooted path and
            // kept in a relative one: "/../a" gives "/a", "a/../../b" gives "../b".
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!rooted) {
                parts.push_back(part);
            }
        } else {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out = rooted ? "/" : "";
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k) out.push_back('/');
        out.append(parts[k]);
    }
    if (out.empty()) return ".";
    return out;
}

std::string Dir(std::string_view path) {
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    // The slash stays in, so "/etc" gives "/" and not "."; "a/b" gives "a".
    return CleanPath(path.substr(0, slash + 1));
}

std::string UserConfigFolder() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.config";
    return "";
}

}  // namespace zumFile
