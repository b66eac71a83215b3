/*
 * Picks the per-user data folder from the environment, with the user database as the fallback for
 * the home folder; the folder is neither created nor looked up on disk.
 */
#include "vmGetMacPath/vmGetMacPath.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "zumErr/zumErr.h"

namespace vmGetMacPath {
namespace {

std::string EnvOrEmpty(const char* name) {
    // getenv gives null for an unset name, and a std::string must not be built from null.
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeFromUserDatabase() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit, so 16384 bytes stand in. The strings of pw
    // live in buf, so the folder is copied out on return.
    std::vector<char> buf(size > 0 ? size_t(size) : 16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found ||
        !found->pw_dir) {
        return "";
    }
    return found->pw_dir;
}

}  // namespace

std::string MustGetAppSupportPath() {
    // Relative values are invalid by the XDG rules and are ignored.
    std::string xdg = EnvOrEmpty("XDG_DATA_HOME");
    if (!xdg.empty() && xdg[0] == '/') return xdg;
    std::string home = EnvOrEmpty("HOME");
    if (home.empty()) home = HomeFromUserDatabase();
    if (home.empty()) throw zumErr::Error("[MustGetAppSupportPath] no home folder");
    return home + "/.local/share";
}

}  // namespace vmGetMacPath
