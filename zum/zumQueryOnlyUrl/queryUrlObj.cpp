#include <array>
#include <cstdint>

#include "percentCoding.h"
#include "zumQueryOnlyUrl/zumQueryOnlyUrl.h"

namespace zumQueryOnlyUrl {

namespace {

constexpr std::string_view kSeparator = "://?";

// Pasted text may carry Unicode spaces (no-break space, line separator) as
// well as ASCII ones, so both are trimmed.
bool IsUnicodeSpace(uint32_t r) {
    static constexpr std::array<uint32_t, 7> kSingles = {0x85,   0xA0,   0x1680, 0x202F,
                                                         0x205F, 0x3000, 0x2028};
    if (r == '\t' || r == '\n' || r == '\v' || r == '\f' || r == '\r' || r == ' ') return true;
    if (r >= 0x2000 && r <= 0x200A) return true;
    if (r == 0x2029) return true;
    for (uint32_t s : kSingles) {
        if (r == s) return true;
    }
    return false;
}

// Length of the space character at the start of text, 0 when there is none.
size_t LeadingSpaceLength(std::string_view text) {
    if (text.empty()) return 0;
    auto b = [&](size_t i) { return uint32_t(uint8_t(text[i])); };
    if (b(0) < 0x80) return IsUnicodeSpace(b(0)) ? 1 : 0;
    if ((b(0) & 0xE0) == 0xC0 && text.size() >= 2 && (b(1) & 0xC0) == 0x80) {
        return IsUnicodeSpace(((b(0) & 0x1F) << 6) | (b(1) & 0x3F)) ? 2 : 0;
    }
    if ((b(0) & 0xF0) == 0xE0 && text.size() >= 3 && (b(1) & 0xC0) == 0x80 &&
        (b(2) & 0xC0) == 0x80) {
        return IsUnicodeSpace(((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F)) ? 3 : 0;
    }
    return 0;
}

// Length of the space character at the end of text, 0 when there is none.
size_t TrailingSpaceLength(std::string_view text) {
    for (size_t n = 1; n <= 3 && n <= text.size(); ++n) {
        std::string_view tail = text.substr(text.size() - n);
        if (LeadingSpaceLength(tail) == n) return n;
    }
    return 0;
}

std::string_view TrimSpace(std::string_view text) {
    while (size_t n = LeadingSpaceLength(text))
        text.remove_prefix(n);
    while (size_t n = TrailingSpaceLength(text))
        text.remove_suffix(n);
    return text;
}

}  // namespace

std::optional<QueryUrlObj> ParseQueryUrlObj(std::string_view text) {
    text = TrimSpace(text);
    size_t sep = text.find(kSeparator);
    if (sep == std::string_view::npos || sep == 0) return std::nullopt;

    QueryUrlObj obj;
    obj.ProtocolName = std::string(text.substr(0, sep));
    std::string_view query = text.substr(sep + kSeparator.size());

    // A part before "=" is a key; a second "=" in the same pair, or an empty
    // key (also "=a=b", whose first key is empty), makes the text invalid.
    std::optional<std::string> pendingKey;
    size_t partStart = 0;
    for (size_t i = 0; i <= query.size(); ++i) {
        bool atEnd = i == query.size();
        if (!atEnd && query[i] == '=') {
            if (pendingKey) return std::nullopt;
            pendingKey = internal::DecodeStrict(query.substr(partStart, i - partStart));
            if (!pendingKey || pendingKey->empty()) return std::nullopt;
            partStart = i + 1;
        } else if (atEnd || query[i] == '&') {
            if (!pendingKey) return std::nullopt;
            auto value = internal::DecodeStrict(query.substr(partStart, i - partStart));
            if (!value) return std::nullopt;
            obj.Query.emplace_back(std::move(*pendingKey), std::move(*value));
            pendingKey.reset();
            partStart = i + 1;
        }
    }
    return obj;
}

std::string QueryUrlObj::Marshal() const {
    std::string out = ProtocolName;
    out += kSeparator;
    for (size_t i = 0; i < Query.size(); ++i) {
        if (i > 0) out += '&';
        out += UrlvEncode(Query[i].first);
        out += '=';
        out += UrlvEncode(Query[i].second);
    }
    return out;
}

std::string QueryUrlObj::GetFirstValueByKey(std::string_view key) const {
    for (const auto& [k, v] : Query) {
        if (k == key) return v;
    }
    return "";
}

std::string String(const QueryUrlObj* obj) {
    return obj ? obj->Marshal() : "<nil>";
}

std::string String(const std::optional<QueryUrlObj>& obj) {
    return String(obj ? &*obj : nullptr);
}

std::string UrlvEncode(std::string_view text) {
    return internal::PercentEncode(text, false);
}

}  // namespace zumQueryOnlyUrl
