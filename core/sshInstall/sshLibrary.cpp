/*
 * Loads libssh at run time and fills a table of function pointers, which is kept after the first
 * success and shared by later callers.
 */
#include "sshInstall/sshLibrary.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>

namespace sshInstall {
namespace {

constexpr const char* kSshSoname = "libssh.so.4";

std::mutex openLock;
std::unique_ptr<const SshLibrary> opened;  // under openLock; never closed

std::unique_ptr<const SshLibrary> Open(std::string& error) {
    // Its constructor sets up libssh's global state, as linking it did.
    void* handle = dlopen(kSshSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        error = std::string(kSshSoname) + " could not be loaded: " + dlerror();
        return nullptr;
    }
    auto lib = std::make_unique<SshLibrary>();
    const char* missing = nullptr;
// decltype takes each type from libssh's header without needing the symbol at link time. Only the
// first name that dlsym does not find is kept for the message.
#define VELMORA_SSH_RESOLVE(function)                                                  \
    lib->function = reinterpret_cast<decltype(&::function)>(dlsym(handle, #function)); \
    if (!lib->function && !missing) missing = #function;
    VELMORA_SSH_FUNCTIONS(VELMORA_SSH_RESOLVE)
#undef VELMORA_SSH_RESOLVE
    if (missing) {
        error = std::string(kSshSoname) + " has no " + missing;
        dlclose(handle);
        return nullptr;
    }
    return lib;
}

}  // namespace

const SshLibrary* OpenSshLibrary(std::string& error) {
    error.clear();
    std::lock_guard lock(openLock);
    // A failed Open leaves this null, so a later call loads again. The lock keeps two first calls
    // from both loading.
    if (!opened) opened = Open(error);
    return opened.get();
}

}  // namespace sshInstall
