// AES-256-CTR keystreams on pooled OpenSSL cipher contexts.
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "zumCryptoEncryptV3/zumCryptoEncryptV3.h"

namespace zumCryptoEncryptV3 {

class AesBlock {
  public:
    explicit AesBlock(const Psk32& key) : key_(key) {}
    // Frees the idle keyed contexts (OpenSSL wipes their key schedules) and
    // wipes the key.
    ~AesBlock();
    AesBlock(const AesBlock&) = delete;
    AesBlock& operator=(const AesBlock&) = delete;
    const Psk32& Key() const { return key_; }

    // For the keystreams: an idle context keyed for Key(), or null.
    EVP_CIPHER_CTX* TakeIdleContext() const;
    // Keeps a context keyed for Key() for the next stream; false when the
    // block keeps enough already (the caller then disposes of it).
    bool KeepIdleContext(EVP_CIPHER_CTX* ctx) const;

  private:
    Psk32 key_;
    // Cipher contexts keyed for key_ that no keystream uses now: a new stream
    // under this block takes one and only restarts its counter, so the key
    // schedule (and OpenSSL's set-up of the cipher) is paid once per context
    // instead of once per stream. They live and die with the block, which
    // holds the key anyway.
    mutable std::mutex idleMu_;  // guards idle_
    mutable std::vector<EVP_CIPHER_CTX*> idle_;
};

namespace detail {

struct KeystreamReturner {
    // The block the context is keyed for (it goes back to the block's idle
    // contexts), or none (it is wiped and goes back to the shared pool).
    std::shared_ptr<const AesBlock> block;
    void operator()(EVP_CIPHER_CTX* ctx) const;
};
// A running keystream; going out of scope gives its context back.
using Keystream = std::unique_ptr<EVP_CIPHER_CTX, KeystreamReturner>;

// Starts the keystream whose first counter block is iv (16 bytes).
// Throws zumErr::Error when OpenSSL fails.
Keystream StartKeystream(const Psk32& key, std::string_view iv);
// The same keystream under block's key, on one of the block's idle keyed
// contexts when it has one. Throws zumErr::Error when OpenSSL fails.
Keystream StartKeystream(std::shared_ptr<const AesBlock> block, std::string_view iv);
// Starts a keystream on this thread's own context, valid until the thread's
// next call. A whole block message is encrypted or decrypted at once, so the
// context stays keyed between messages: a run of messages under one key pays
// the key schedule once. Throws zumErr::Error when OpenSSL fails.
EVP_CIPHER_CTX* StartThreadKeystream(const Psk32& key, std::string_view iv);
// XORs the next data.size() keystream bytes over data, in place.
void XorKeystream(EVP_CIPHER_CTX* ks, std::span<char> data);
// Writes in XOR the next in.size() keystream bytes to out, which holds at
// least in.size() bytes and is in itself or does not overlap it. Encrypting
// straight into the output spares a copy of the buffer, a seventh of the
// cipher's own time.
void XorKeystreamInto(EVP_CIPHER_CTX* ks, std::string_view in, char* out);
// XorKeystreamInto for callers that must not throw: false when OpenSSL fails.
bool TryXorKeystreamInto(EVP_CIPHER_CTX* ks, std::string_view in, char* out) noexcept;

}  // namespace detail
}  // namespace zumCryptoEncryptV3
