// Lower-case hexadecimal text of bytes, as the manifest and the key settings write it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zumBundleSign {

std::string ToHex(std::string_view bytes);
// Nothing for an odd length or a character that is not a hex digit (either case).
std::optional<std::string> FromHex(std::string_view hex);

}  // namespace zumBundleSign
