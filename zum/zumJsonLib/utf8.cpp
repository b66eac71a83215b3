/*
 * Checks, decodes and builds UTF-8 one code point at a time. DecodeUtf8 picks its bit layout from
 * the view's length alone and checks no byte, so it must get exactly the bytes that
 * ValidUtf8SequenceLength measured. AppendUtf8 goes the other way and takes the number as given,
 * surrogates included.
 */
#include "utf8.h"

namespace zumJsonLib::internal {

size_t ValidUtf8SequenceLength(std::string_view text, size_t i) {
    auto at = [&](size_t k) { return uint8_t(text[i + k]); };
    uint8_t lead = at(0);
    size_t n;
    uint8_t lo = 0x80, hi = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        // Only the second byte needs a narrower range: E0 A0 80 is U+0800, the first code point
        // that needs three bytes, and ED 9F BF is U+D7FF, the last before the surrogates.
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // Needs i < text.size(), or the unsigned subtraction wraps.
    if (text.size() - i < n) return 0;
    if (at(1) < lo || at(1) > hi) return 0;
    for (size_t k = 2; k < n; ++k) {
        if ((at(k) & 0xC0) != 0x80) return 0;
    }
    return n;
}

uint32_t DecodeUtf8(std::string_view s) {
    auto b = [&](size_t k) { return uint32_t(uint8_t(s[k])); };
    switch (s.size()) {
        case 2:
            return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3:
            // E2 82 AC gives 0x2000 | 0x80 | 0x2C = U+20AC.
            return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        case 4:
            return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) |
                   (b(3) & 0x3F);
        default:
            return b(0);
    }
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace zumJsonLib::internal
