// Cryptographically secure random bytes and readable random text.
#pragma once

#include <span>
#include <string>

namespace zumRand {

// Throws zumErr::Error when the random source fails.
std::string MustCryptoRandBytes(size_t n);
// Fills out with random bytes that are sent in clear (IVs, nonces), never
// with key material. They come from a per-thread pool that the same DRBG
// refills 4 KiB at a time: one DRBG call costs more than encrypting a 64 KiB
// block. A forked child never reuses bytes its parent's pool held. Throws
// zumErr::Error when the random source fails.
void MustFillPublicRandBytes(std::span<char> out);
// n characters of "23456789abcdefghjkmnpqrstuvwxyz", each from two random bytes
// read as a big-endian number modulo 31.
std::string MustCryptoRandToReadableAlphaNum(size_t n);

}  // namespace zumRand
