// The two V3 check values, fixed per build and equal at every peer.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "velmora_settings.h"

namespace zumCryptoEncryptV3::detail {

using CheckValue = std::array<uint8_t, 4>;

constexpr uint8_t HexNibble(char c) {
    if (c >= '0' && c <= '9') return uint8_t(c - '0');
    if (c >= 'a' && c <= 'f') return uint8_t(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return uint8_t(c - 'A' + 10);
    // Constant evaluation cannot reach a throw, so a bad digit in a setting stops the build
    // instead of failing at run time.
    throw "check value setting is not hexadecimal";
}

constexpr CheckValue ParseCheckValue(std::string_view hex) {
    if (hex.size() != 8) throw "check value setting must be 8 hex digits";
    CheckValue out{};
    for (size_t i = 0; i < 4; ++i) {
        // Two digits make one byte, high half first: "1f" gives 1 << 4 | 15 = 31, and eight digits
        // fill the four bytes in the order written.
        out[i] = uint8_t(HexNibble(hex[2 * i]) << 4 | HexNibble(hex[2 * i + 1]));
    }
    return out;
}

inline constexpr CheckValue kBlockCheckValue = ParseCheckValue(VELMORA_V3_BLOCK_CHECK_HEX);
inline constexpr CheckValue kStreamCheckValue = ParseCheckValue(VELMORA_V3_STREAM_CHECK_HEX);
static_assert(kBlockCheckValue != kStreamCheckValue, "the two check values must differ");

}  // namespace zumCryptoEncryptV3::detail
