/*
 * Converts bytes to percent-encoded text and back, one byte at a time, so a multi-byte UTF-8
 * character becomes several escapes. PercentEncode and DecodeStrict share IsUnreserved, so text
 * encoded without spaceAsPlus passes the strict decoder. Decoded bytes are not checked and may be
 * zero or invalid UTF-8.
 */
#include "percentCoding.h"

namespace zumQueryOnlyUrl::internal {

// "~" is not in the set: it is written as "%7E", and a bare one fails DecodeStrict.
bool IsUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentEncode(std::string_view text, bool spaceAsPlus) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    size_t toEncode = 0;
    for (unsigned char c : text)
        toEncode += IsUnreserved(c) ? 0 : 1;
    if (toEncode == 0) return std::string(text);

    std::string out;
    // An encoded byte grows from one to three: "a b" needs 3 + 2 = 5 for "a%20b". With "+" for the
    // space this is more than enough.
    out.reserve(text.size() + 2 * toEncode);
    for (unsigned char c : text) {
        if (IsUnreserved(c)) {
            out.push_back(char(c));
        } else if (spaceAsPlus && c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

namespace {

// Reads "%XX" at text[i]; -1 when it is cut short or not hexadecimal.
int DecodeEscapeAt(std::string_view text, size_t i) {
    // The second digit must be a valid index: "%4" gives 2 >= 2 and fails, "%41" gives 4 * 16 + 1
    // = 65, "A".
    if (i + 2 >= text.size()) return -1;
    int hi = HexValue(text[i + 1]);
    int lo = HexValue(text[i + 2]);
    return (hi < 0 || lo < 0) ? -1 : hi * 16 + lo;
}

}  // namespace

std::optional<std::string> DecodeStrict(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = text[i];
        if (c == '%') {
            int byte = DecodeEscapeAt(text, i);
            if (byte < 0) return std::nullopt;
            out.push_back(char(byte));
            i += 2;
        } else if (IsUnreserved(c)) {
            out.push_back(char(c));
        } else {
            // A bare "+" ends up here too; the strict form spells a space "%20".
            return std::nullopt;
        }
    }
    return out;
}

std::optional<std::string> DecodeForm(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            int byte = DecodeEscapeAt(text, i);
            if (byte < 0) return std::nullopt;
            out.push_back(char(byte));
            i += 2;
        } else {
            // Only a bare "+" turns into a space; "%2B" takes the branch above and stays a plus.
            out.push_back(c == '+' ? ' ' : c);
        }
    }
    return out;
}

}  // namespace zumQueryOnlyUrl::internal
