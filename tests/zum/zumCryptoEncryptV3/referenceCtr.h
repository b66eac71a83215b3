// An independent AES-256-CTR built from single-block AES, to check the
// library's keystream against: 128-bit big-endian counter, +1 per block.
#pragma once

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "zumCryptoEncryptV3/zumCryptoEncryptV3.h"

namespace testsupport {

// Reads two digits per byte. A single digit left at the end is ignored, and stoi throws when a
// pair does not start with a hex digit.
inline std::string FromHex(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(char(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

// Needs at least 64 digits: at() throws if fewer than 32 bytes came out, and further bytes are
// ignored.
inline zumCryptoEncryptV3::Psk32 KeyFromHex(std::string_view hex) {
    std::string raw = FromHex(hex);
    zumCryptoEncryptV3::Psk32 key{};
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = uint8_t(raw.at(i));
    return key;
}

// n keystream bytes starting at the counter block iv.
inline std::string ReferenceKeystream(const zumCryptoEncryptV3::Psk32& key, std::string iv,
                                      size_t n) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx || EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key.data(), nullptr) != 1) {
        throw std::runtime_error("ecb init");
    }
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    std::string out;
    // Encrypting the counter block itself gives 16 keystream bytes. The call reads 16 bytes from
    // iv, so iv must be that long.
    while (out.size() < n) {
        unsigned char block[16];
        int len = 0;
        EVP_EncryptUpdate(ctx, block, &len, reinterpret_cast<const unsigned char*>(iv.data()), 16);
        out.append(reinterpret_cast<char*>(block), 16);
        for (int i = 15; i >= 0; --i) {
            // Adds one from the last byte backwards and goes on only when a byte wraps to zero: 0e
            // ff becomes 0f 00. iv was passed by value, so the caller's copy is unchanged.
            if (++reinterpret_cast<unsigned char&>(iv[size_t(i)]) != 0) break;
        }
    }
    EVP_CIPHER_CTX_free(ctx);
    // Whole blocks were produced, so the surplus is cut: for n = 68, five blocks give 80 bytes.
    out.resize(n);
    return out;
}

// The result is as long as a. b may be longer, but at() throws if it is shorter.
inline std::string Xor(std::string_view a, std::string_view b) {
    std::string out(a);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = char(out[i] ^ b.at(i));
    return out;
}

}  // namespace testsupport
