/*
 * Sets query parameters in a web address and leaves the text before "?" and after "#" byte for
 * byte as it was. SplitWebUrl checks the address and cuts it into views, ParseQueryValues decodes
 * the query into a sorted map, the new values replace those of their keys, and EncodeQueryValues
 * writes the map out. The whole query is therefore rewritten, with keys in byte order and escapes
 * in one style. A helper that fails fills reason, which becomes the end of the error text.
 */
#include <map>
#include <vector>

#include "percentCoding.h"
#include "zumQueryOnlyUrl/zumQueryOnlyUrl.h"

namespace zumQueryOnlyUrl {

namespace {

// A web address cut into the parts that are kept as they are and its query.
struct WebUrlParts {
    std::string_view head;  // scheme, authority and path
    std::string_view query;
    bool hasQuestionMark = false;
    std::string_view fragment;
    bool hasFragment = false;
};

std::string Quote(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

bool IsSchemeByte(unsigned char c, bool first) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) return letter;
    return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Length of the scheme before its ":", 0 when the address has none.
std::optional<size_t> SchemeLength(std::string_view url, std::string& reason) {
    for (size_t i = 0; i < url.size(); ++i) {
        unsigned char c = url[i];
        if (c == ':') {
            if (i == 0) {
                reason = "missing protocol scheme";
                return std::nullopt;
            }
            return i;
        }
        // A byte that no scheme may hold, met before any ":", means there is no scheme: "/a:b"
        // stops at "/", "1a:b" at "1".
        if (!IsSchemeByte(c, i == 0)) return 0;
    }
    return 0;
}

bool HasBadEscape(std::string_view text, std::string& reason) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        bool ok = i + 2 < text.size() && internal::HexValue(text[i + 1]) >= 0 &&
                  internal::HexValue(text[i + 2]) >= 0;
        if (!ok) {
            // substr stops at the end of the text, so a cut-off "%4" is quoted as it stands.
            reason = "invalid URL escape " + Quote(text.substr(i, 3));
            return true;
        }
    }
    return false;
}

bool CheckAuthority(std::string_view authority, std::string& reason) {
    // The last "@" ends the user info, so "a@b@host" has the host "host".
    size_t at = authority.rfind('@');
    std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    std::string_view port;
    // A bracketed IPv6 address has colons of its own, so the port is looked for only after "]":
    // "[::1]:80" gives ":80".
    if (!host.empty() && host[0] == '[') {
        size_t close = host.find(']');
        if (close == std::string_view::npos) {
            reason = "missing ']' in host";
            return false;
        }
        std::string_view after = host.substr(close + 1);
        if (!after.empty() && after[0] != ':') {
            reason = "invalid port " + Quote(after) + " after host";
            return false;
        }
        port = after;
    } else if (size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        // The port keeps its ":" for the error text, which is why the digit check starts at 1. A
        // ":" with nothing after it passes.
        port = host.substr(colon);
        host = host.substr(0, colon);
    }
    for (size_t i = 1; i < port.size(); ++i) {
        if (port[i] < '0' || port[i] > '9') {
            reason = "invalid port " + Quote(port) + " after host";
            return false;
        }
    }
    // "%" is not listed, because escapes in the host are allowed when well formed; the last check
    // covers them along with the user info.
    static constexpr std::string_view kBadHostBytes = " #/?@\\^`{|}\"<>";
    for (char c : host) {
        if (kBadHostBytes.find(c) != std::string_view::npos) {
            reason = "invalid character " + Quote(std::string(1, c)) + " in host name";
            return false;
        }
    }
    return !HasBadEscape(authority, reason);
}

std::optional<WebUrlParts> SplitWebUrl(std::string_view url, std::string& reason) {
    // Read as unsigned char, so bytes from 0x80 up are not negative and do not count as control
    // characters.
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7F) {
            reason = "net/url: invalid control character in URL";
            return std::nullopt;
        }
    }
    // The parts are views into url and stay valid only as long as its text does.
    WebUrlParts parts;
    std::string_view rest = url;
    // The fragment goes first, so a "?" behind "#" belongs to it: "/p#a?b" has no query.
    if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
        parts.fragment = rest.substr(hash + 1);
        parts.hasFragment = true;
        rest = rest.substr(0, hash);
    }
    if (size_t question = rest.find('?'); question != std::string_view::npos) {
        parts.query = rest.substr(question + 1);
        parts.hasQuestionMark = true;
        rest = rest.substr(0, question);
    }
    parts.head = rest;

    auto schemeLength = SchemeLength(rest, reason);
    if (!schemeLength) return std::nullopt;
    std::string_view afterScheme = *schemeLength ? rest.substr(*schemeLength + 1) : rest;
    if (*schemeLength == 0) {
        size_t colon = afterScheme.find(':');
        // Without a "/" find gives npos, the largest size_t, so a colon then always comes first:
        // "1a:b" fails, while "./1a:b" passes.
        if (colon != std::string_view::npos && colon < afterScheme.find('/')) {
            reason = "first path segment in URL cannot contain colon";
            return std::nullopt;
        }
    }
    std::string_view path = afterScheme;
    if (afterScheme.starts_with("//")) {
        std::string_view authority = afterScheme.substr(2);
        size_t slash = authority.find('/');
        path = slash == std::string_view::npos ? std::string_view() : authority.substr(slash);
        if (!CheckAuthority(authority.substr(0, slash), reason)) return std::nullopt;
    }
    if (HasBadEscape(path, reason)) return std::nullopt;
    return parts;
}

// The values of each key, in text order; keys sorted by their bytes.
using QueryValues = std::map<std::string, std::vector<std::string>>;

std::optional<QueryValues> ParseQueryValues(std::string_view query, std::string& reason) {
    QueryValues values;
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // Drops the empty pieces of "a=1&&b=2" or of a trailing "&".
        if (pair.empty()) continue;
        size_t eq = pair.find('=');
        // Without "=" the count is npos, so "flag" becomes a key with an empty value and is later
        // written as "flag=".
        auto key = internal::DecodeForm(pair.substr(0, eq));
        auto value = internal::DecodeForm(eq == std::string_view::npos ? std::string_view()
                                                                       : pair.substr(eq + 1));
        if (!key || !value) {
            reason = "invalid URL escape in query pair " + Quote(pair);
            return std::nullopt;
        }
        values[std::move(*key)].push_back(std::move(*value));
    }
    return values;
}

std::string EncodeQueryValues(const QueryValues& values) {
    std::string out;
    // Values of one key stay in text order while keys are sorted: "b=2&a=1&b=3" comes out as
    // "a=1&b=2&b=3".
    for (const auto& [key, list] : values) {
        std::string encodedKey = internal::PercentEncode(key, true);
        for (const auto& value : list) {
            // out is empty only before the first pair, as each pair adds at least its "=".
            if (!out.empty()) out += '&';
            out += encodedKey;
            out += '=';
            out += internal::PercentEncode(value, true);
        }
    }
    return out;
}

}  // namespace

std::pair<std::string, zumErr::Err> SetParameterMapToUrl(
    std::string_view url, const std::map<std::string, std::string>& params) {
    std::string reason;
    // Captures reason by reference, so it must be called after a helper has filled it in.
    auto fail = [&] {
        return std::pair<std::string, zumErr::Err>(
            "", zumErr::Error("[SetParameterMapToUrl] parse " + Quote(url) + ": " + reason));
    };
    auto parts = SplitWebUrl(url, reason);
    if (!parts) return fail();
    auto values = ParseQueryValues(parts->query, reason);
    if (!values) return fail();
    // Replaces the key's whole list: setting a to 9 turns "a=1&a=2" into "a=9". Other keys keep
    // their values.
    for (const auto& [key, value] : params)
        (*values)[key] = {value};

    std::string out(parts->head);
    std::string query = EncodeQueryValues(*values);
    if (!query.empty() || parts->hasQuestionMark) out += '?';
    out += query;
    if (parts->hasFragment) {
        out += '#';
        out += parts->fragment;
    }
    return {std::move(out), std::nullopt};
}

std::string MustSetParameterMapToUrl(std::string_view url,
                                     const std::map<std::string, std::string>& params) {
    auto [out, err] = SetParameterMapToUrl(url, params);
    // Throws the zumErr::Error itself, so a caller must either catch that or pass an address it
    // knows will parse.
    if (err) throw *err;
    return out;
}

}  // namespace zumQueryOnlyUrl
