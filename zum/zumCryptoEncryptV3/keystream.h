// AES-256-CTR keystreams on pooled OpenSSL cipher contexts.
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <string_view>

#include "zumCryptoEncryptV3/zumCryptoEncryptV3.h"

namespace zumCryptoEncryptV3 {

class AesBlock {
  public:
    explicit AesBlock(const Psk32& key) : key_(key) {}
    ~AesBlock();
    AesBlock(const AesBlock&) = delete;
    AesBlock& operator=(const AesBlock&) = delete;
    const Psk32& Key() const { return key_; }

  private:
    Psk32 key_;
};

namespace detail {

struct KeystreamReturner {
    void operator()(EVP_CIPHER_CTX* ctx) const;
};
// A running keystream; going out of scope gives its context back to the pool.
using Keystream = std::unique_ptr<EVP_CIPHER_CTX, KeystreamReturner>;

// Starts the keystream whose first counter block is iv (16 bytes).
// Throws zumErr::Error when OpenSSL fails.
Keystream StartKeystream(const Psk32& key, std::string_view iv);
// XORs the next data.size() keystream bytes over data, in place.
void XorKeystream(EVP_CIPHER_CTX* ks, std::span<char> data);

}  // namespace detail
}  // namespace zumCryptoEncryptV3
