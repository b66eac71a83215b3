// Byte-level percent encoding shared by the query-only URL and the web helpers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zumQueryOnlyUrl::internal {

bool IsUnreserved(unsigned char c);
int HexValue(unsigned char c);  // -1 when c is no hexadecimal digit

// Unreserved bytes kept, the rest "%XX"; with spaceAsPlus a space becomes "+".
std::string PercentEncode(std::string_view text, bool spaceAsPlus);

// Strict form of the query-only URL: only unreserved bytes and "%XX".
std::optional<std::string> DecodeStrict(std::string_view text);
// Lenient form of a web query: "+" is a space, "%XX" a byte, other bytes as
// they are; nothing when a "%" is not followed by two hexadecimal digits.
std::optional<std::string> DecodeForm(std::string_view text);

}  // namespace zumQueryOnlyUrl::internal
