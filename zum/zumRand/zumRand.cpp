/*
 * Draws strings from OpenSSL's generator, raw or readable, and throws instead of returning bytes
 * that were not filled. The readable form takes its bytes through the raw one, so it fails the
 * same way.
 */
#include "zumRand/zumRand.h"

#include <openssl/rand.h>

#include <climits>

#include "zumErr/zumErr.h"

namespace zumRand {

std::string MustCryptoRandBytes(size_t n) {
    std::string out(n, '\0');
    if (n > INT_MAX) throw zumErr::Error("[MustCryptoRandBytes] n too large");
    if (n && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), int(n)) != 1) {
        throw zumErr::Error("[MustCryptoRandBytes] random source failed");
    }
    return out;
}

std::string MustCryptoRandToReadableAlphaNum(size_t n) {
    static constexpr char kAlphabet[] = "23456789abcdefghjkmnpqrstuvwxyz";
    static_assert(sizeof kAlphabet - 1 == 31);
    std::string raw = MustCryptoRandBytes(n * 2);
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        unsigned v = (unsigned(uint8_t(raw[2 * i])) << 8) | uint8_t(raw[2 * i + 1]);
        // Bytes 01 00 make v = 256, and 256 % 31 = 8 picks 'a'.
        out[i] = kAlphabet[v % 31];
    }
    return out;
}

}  // namespace zumRand
