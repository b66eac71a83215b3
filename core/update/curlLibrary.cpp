#include "update/curlLibrary.h"

#include <dlfcn.h>

namespace update {

namespace {

constexpr const char* kCurlSoname = "libcurl.so.4";

struct OpenOutcome {
    CurlLibrary library{};
    std::string error;
};

template <typename Function>
bool Resolve(void* handle, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function) error = std::string(kCurlSoname) + " has no " + name;
    return function != nullptr;
}

OpenOutcome Open() {
    OpenOutcome outcome;
    // Never closed: curl's global state lives as long as the process.
    void* handle = dlopen(kCurlSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        outcome.error = std::string(kCurlSoname) + " could not be loaded: " + dlerror();
        return outcome;
    }
    CurlLibrary& lib = outcome.library;
    decltype(&curl_global_init) globalInit = nullptr;
    std::string& error = outcome.error;
    if (!Resolve(handle, "curl_global_init", globalInit, error) ||
        !Resolve(handle, "curl_easy_init", lib.easyInit, error) ||
        !Resolve(handle, "curl_easy_setopt", lib.easySetopt, error) ||
        !Resolve(handle, "curl_easy_perform", lib.easyPerform, error) ||
        !Resolve(handle, "curl_easy_cleanup", lib.easyCleanup, error) ||
        !Resolve(handle, "curl_easy_strerror", lib.easyStrerror, error) ||
        !Resolve(handle, "curl_slist_append", lib.slistAppend, error) ||
        !Resolve(handle, "curl_slist_free_all", lib.slistFreeAll, error)) {
        return outcome;
    }
    if (CURLcode code = globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        error = "curl_global_init failed (" + std::to_string(int(code)) + ")";
    }
    return outcome;
}

}  // namespace

const CurlLibrary* OpenCurlLibrary(std::string& error) {
    static const OpenOutcome outcome = Open();
    error = outcome.error;
    return outcome.error.empty() ? &outcome.library : nullptr;
}

}  // namespace update
