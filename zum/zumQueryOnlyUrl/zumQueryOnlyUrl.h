// The query-only URL ("scheme://?k=v&k=v", no host, no path) that carries the
// server key text, and the two helpers that build web addresses with a query.
//
// Unreserved bytes are - . 0-9 A-Z _ a-z; every other byte is written as "%"
// and two upper-case hexadecimal digits.
#pragma once

#include <concepts>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "zumErr/zumErr.h"

namespace zumQueryOnlyUrl {

struct QueryUrlObj {
    std::string ProtocolName;
    // Decoded [key, value] pairs in text order; keys may repeat.
    std::vector<std::pair<std::string, std::string>> Query;

    std::string Marshal() const;
    // Value of the first pair whose key equals key byte for byte, else "".
    std::string GetFirstValueByKey(std::string_view key) const;
};

// Nothing when the text is not a valid query-only URL (surrounding white
// space is ignored).
std::optional<QueryUrlObj> ParseQueryUrlObj(std::string_view text);
// The text form, "<nil>" for no object.
std::string String(const QueryUrlObj* obj);
std::string String(const std::optional<QueryUrlObj>& obj);

std::string UrlvEncode(std::string_view text);

// Parameters merged into the URL's query (each key set to its one value,
// earlier values replaced), the query written back form-encoded with keys in
// ascending byte order; scheme, host, path and fragment stay as they were.
// The second member is the parse error, when the URL does not parse.
std::pair<std::string, zumErr::Err> SetParameterMapToUrl(
    std::string_view url, const std::map<std::string, std::string>& params);
std::string MustSetParameterMapToUrl(std::string_view url,
                                     const std::map<std::string, std::string>& params);

namespace detail {
std::string FormatFloat(double v);
std::string FormatFloat(float v);
std::string FormatFloat(long double v);
std::string TypeName(const std::type_info& type);
template <class T>
std::string Printable(const T& value) {
    if constexpr (requires(std::ostream & os) { os << value; }) {
        std::ostringstream os;
        os << value;
        return os.str();
    } else {
        return "?";
    }
}
}  // namespace detail

// A scalar's text form, percent-encoded: strings as they are, integers in
// decimal, floating-point numbers in the shortest decimal form without
// exponent, booleans as "true"/"false". Any other kind throws zumErr::Error
// "[objToString] not support type [<kind>] [<value>]".
template <class T>
std::string Urlv(const T& value) {
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return UrlvEncode(std::string_view(value));
    } else if constexpr (std::is_integral_v<V>) {
        return std::to_string(value);
    } else if constexpr (std::is_floating_point_v<V>) {
        return UrlvEncode(detail::FormatFloat(value));
    } else {
        throw zumErr::Error("[objToString] not support type [" + detail::TypeName(typeid(V)) +
                            "] [" + detail::Printable(value) + "]");
    }
}

}  // namespace zumQueryOnlyUrl
