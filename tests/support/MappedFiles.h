// What a test can see of the libraries loaded into its own process.
#pragma once

#include <dlfcn.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

// Whether a mapped file whose path holds `part` is in this process ("libsecret-1",
// "/imageformats/").
inline bool IsMapped(const std::string& part) {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(part) != std::string::npos;
}

// Whether dlclose unloads a library once nothing holds it. The sanitized builds link a dlclose
// of their own into every program that keeps each library to the end, for the leak check.
inline bool ClosedLibrariesUnload() {
    Dl_info info{};
    return dladdr(reinterpret_cast<void*>(&dlclose), &info) != 0 && info.dli_fname != nullptr &&
           std::string_view(info.dli_fname).find("/libc.so") != std::string_view::npos;
}
