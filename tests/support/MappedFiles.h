// What a test can see of the libraries loaded into its own process.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// Whether a mapped file whose path holds `part` is in this process ("libsecret-1",
// "/imageformats/").
inline bool IsMapped(const std::string& part) {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(part) != std::string::npos;
}
