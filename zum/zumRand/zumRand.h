// Cryptographically secure random bytes and readable random text.
#pragma once

#include <string>

namespace zumRand {

// Throws zumErr::Error when the random source fails.
std::string MustCryptoRandBytes(size_t n);
// n characters of "23456789abcdefghjkmnpqrstuvwxyz", each from two random bytes
// read as a big-endian number modulo 31.
std::string MustCryptoRandToReadableAlphaNum(size_t n);

}  // namespace zumRand
