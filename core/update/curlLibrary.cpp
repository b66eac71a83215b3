/*
 * Loads libcurl at run time, resolves the functions a request needs into a table, and shares that
 * table by reference count. OpenCurlLibrary remembers the table only through a weak pointer, so
 * overlapping requests reuse one, and the last holder to let go runs Close, which cleans up and
 * unloads. One mutex covers opening, closing and the weak pointer. A caller must keep the shared
 * pointer for as long as it uses a function or handle that came from it.
 */
#include "update/curlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace update {

namespace {

constexpr const char* kCurlSoname = "libcurl.so.4";
constexpr const char* kSslSoname = "libssl.so.3";

// Keeps what only Close needs out of the table that requests see.
struct OpenedCurl : CurlLibrary {
    void* handle = nullptr;
    decltype(&curl_global_cleanup) globalCleanup = nullptr;
};

std::mutex openedLock;
std::weak_ptr<const CurlLibrary> opened;  // under openedLock

template <typename Function>
bool Resolve(void* handle, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function) error = std::string(kCurlSoname) + " has no " + name;
    return function != nullptr;
}

std::unique_ptr<OpenedCurl> Open(std::string& error) {
    // RTLD_NOW makes an unresolvable symbol fail here, where it can be reported, not at a later
    // call; RTLD_LOCAL keeps curl's symbols out of the lookups of libraries loaded afterwards.
    void* handle = dlopen(kCurlSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        error = std::string(kCurlSoname) + " could not be loaded: " + dlerror();
        return nullptr;
    }
    auto lib = std::make_unique<OpenedCurl>();
    lib->handle = handle;
    decltype(&curl_global_init) globalInit = nullptr;
    // Stops at the first missing function, so error names that one, e.g. "libcurl.so.4 has no
    // curl_easy_init".
    if (!Resolve(handle, "curl_global_init", globalInit, error) ||
        !Resolve(handle, "curl_global_cleanup", lib->globalCleanup, error) ||
        !Resolve(handle, "curl_easy_init", lib->easyInit, error) ||
        !Resolve(handle, "curl_easy_setopt", lib->easySetopt, error) ||
        !Resolve(handle, "curl_easy_perform", lib->easyPerform, error) ||
        !Resolve(handle, "curl_easy_cleanup", lib->easyCleanup, error) ||
        !Resolve(handle, "curl_easy_strerror", lib->easyStrerror, error) ||
        !Resolve(handle, "curl_slist_append", lib->slistAppend, error) ||
        !Resolve(handle, "curl_slist_free_all", lib->slistFreeAll, error)) {
        dlclose(handle);
        return nullptr;
    }
    // libcurl's own dependency, loaded for as long as libcurl is: found without a hold of its own.
    if (void* ssl = dlopen(kSslSoname, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {
        lib->sslCtxGetCertStore = reinterpret_cast<decltype(&SSL_CTX_get_cert_store)>(
            dlsym(ssl, "SSL_CTX_get_cert_store"));
        dlclose(ssl);
    }
    // Null both when libssl is not loaded and when it lacks the function. Either way the open
    // fails, even for a request that would use no extra bundle.
    if (!lib->sslCtxGetCertStore) {
        error = std::string(kCurlSoname) + " brings no " + kSslSoname;
        dlclose(handle);
        return nullptr;
    }
    // Comes last, so the failure paths above have no global init to undo.
    if (CURLcode code = globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        error = "curl_global_init failed (" + std::to_string(int(code)) + ")";
        dlclose(handle);
        return nullptr;
    }
    return lib;
}

// Runs when the last request lets go. The lock keeps curl's cleanup apart from another
// request's global init; a library opened meanwhile has its own dlopen and init counts,
// so it stays for that request.
void Close(const CurlLibrary* library) {
    // The downcast holds because OpenCurlLibrary gives this deleter only objects made by Open.
    std::unique_ptr<const OpenedCurl> lib(static_cast<const OpenedCurl*>(library));
    std::lock_guard lock(openedLock);
    // Must precede dlclose, which may unmap the code this call runs.
    lib->globalCleanup();
    dlclose(lib->handle);
}

}  // namespace

std::shared_ptr<const CurlLibrary> OpenCurlLibrary(std::string& error) {
    error.clear();
    std::lock_guard lock(openedLock);
    if (std::shared_ptr<const CurlLibrary> lib = opened.lock()) return lib;
    std::unique_ptr<OpenedCurl> fresh = Open(error);
    if (!fresh) return nullptr;
    std::shared_ptr<const CurlLibrary> lib(fresh.release(), Close);
    opened = lib;
    return lib;
}

}  // namespace update
