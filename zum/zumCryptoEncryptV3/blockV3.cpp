#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "checkValues.h"
#include "keystream.h"
#include "zumRand/zumRand.h"

namespace zumCryptoEncryptV3 {

namespace {
constexpr size_t kIvSize = 16;
constexpr size_t kOverhead = kIvSize + detail::kBlockCheckValue.size();
}  // namespace

Psk32 Get32PskFromString(std::string_view text) {
    unsigned char digest[SHA512_DIGEST_LENGTH];
    SHA512(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    Psk32 key;
    std::copy_n(digest, key.size(), key.begin());
    OPENSSL_cleanse(digest, sizeof digest);
    return key;
}

std::shared_ptr<const AesBlock> GetAesBlockFrom32Psk(const Psk32& key) {
    auto block = std::make_shared<const AesBlock>(key);
    // Starting one keystream proves the cipher can be made with this key; its
    // keyed context then stays with the block for the block's first stream.
    detail::StartKeystream(block, std::string(kIvSize, '\0'));
    return block;
}

std::string EncryptV3(const Psk32& key, std::string_view payload) {
    std::array<char, kIvSize> iv;
    zumRand::MustFillPublicRandBytes(iv);
    EVP_CIPHER_CTX* ks = detail::StartThreadKeystream(key, std::string_view(iv.data(), kIvSize));
    std::string out;
    bool encrypted = false;
    const size_t size = payload.size() + kOverhead;
    // The block is written once, straight from the payload: no zero fill
    // before it, no plaintext copy to encrypt in place. Nothing here may
    // throw, so a failure is carried out of the callback. The size comes from
    // here, not from the callback's argument: GCC 12's library hands it the
    // grown capacity when a short string first leaves its inline buffer.
    out.resize_and_overwrite(size, [&](char* p, size_t) {
        std::memcpy(p, iv.data(), kIvSize);
        char* body = p + kIvSize;
        const auto& check = detail::kBlockCheckValue;
        encrypted =
            detail::TryXorKeystreamInto(ks, payload, body) &&
            detail::TryXorKeystreamInto(
                ks, std::string_view(reinterpret_cast<const char*>(check.data()), check.size()),
                body + payload.size());
        return size;
    });
    if (!encrypted) throw zumErr::Error("[zumCrypto] EVP_EncryptUpdate failed");
    return out;
}

zumErr::Err DecryptV3(const Psk32& key, std::string_view block, std::string& payload) {
    if (block.size() < kOverhead) {
        return zumErr::Error("[zumCrypto.DecryptV3] input data too small");
    }
    std::string plain(block.substr(kIvSize));
    detail::XorKeystream(detail::StartThreadKeystream(key, block.substr(0, kIvSize)), plain);
    size_t n = plain.size() - detail::kBlockCheckValue.size();
    if (!std::equal(detail::kBlockCheckValue.begin(), detail::kBlockCheckValue.end(),
                    reinterpret_cast<const uint8_t*>(plain.data() + n))) {
        return zumErr::Error("[zumCrypto.DecryptV3] magicCode not match mtjqaqzgm9");
    }
    plain.resize(n);
    payload = std::move(plain);
    return std::nullopt;
}

}  // namespace zumCryptoEncryptV3
