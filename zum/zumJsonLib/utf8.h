// UTF-8 checks shared by the JSON readers and the record writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zumJsonLib::internal {

// Length (2 to 4) of the valid multi-byte sequence starting at text[i], 0 when
// the bytes there are not one (bad lead, bad continuation, overlong, surrogate,
// above U+10FFFF, or cut short by the end of text).
size_t ValidUtf8SequenceLength(std::string_view text, size_t i);
// Code point of a sequence already known to be valid.
uint32_t DecodeUtf8(std::string_view sequence);
void AppendUtf8(std::string& out, uint32_t codePoint);

}  // namespace zumJsonLib::internal
