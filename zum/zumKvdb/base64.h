// Standard Base64 (RFC 4648 alphabet, '=' padding), strict on decoding.
#pragma once

#include <string>
#include <string_view>

#include "zumErr/zumErr.h"

namespace zumKvdb::detail {

std::string Base64Encode(std::string_view data);
// Fails on any byte outside the alphabet, misplaced padding or a length not a multiple of 4.
zumErr::Err Base64Decode(std::string_view text, std::string& data);

}  // namespace zumKvdb::detail
