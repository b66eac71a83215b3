/*
 * Writes floating-point numbers as plain decimals without an exponent, and C++ types under their
 * readable names. Each width keeps its own overload because the shortest digits depend on it: 0.1f
 * gives "0.1", but widened to double it would give "0.10000000149011612".
 */
#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "zumQueryOnlyUrl/zumQueryOnlyUrl.h"

namespace zumQueryOnlyUrl::detail {

namespace {

template <class F>
std::string FormatShortestFixed(F v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
    // The largest long double needs about 4933 digits before the point.
    char buf[5000];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}

}  // namespace

std::string FormatFloat(double v) {
    return FormatShortestFixed(v);
}
std::string FormatFloat(float v) {
    return FormatShortestFixed(v);
}
std::string FormatFloat(long double v) {
    return FormatShortestFixed(v);
}

std::string TypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates with malloc, so the name must be released with free.
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace zumQueryOnlyUrl::detail
