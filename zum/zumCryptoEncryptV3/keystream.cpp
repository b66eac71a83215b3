#include "keystream.h"

#include <openssl/crypto.h>

#include <climits>
#include <mutex>
#include <vector>

namespace zumCryptoEncryptV3 {

namespace {
// Keyed contexts a block keeps idle beyond this are wiped and pooled.
constexpr size_t kMaxIdlePerBlock = 16;
}  // namespace

AesBlock::~AesBlock() {
    for (EVP_CIPHER_CTX* ctx : idle_)
        EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(key_.data(), key_.size());
}

EVP_CIPHER_CTX* AesBlock::TakeIdleContext() const {
    std::lock_guard lock(idleMu_);
    if (idle_.empty()) return nullptr;
    EVP_CIPHER_CTX* ctx = idle_.back();
    idle_.pop_back();
    return ctx;
}

bool AesBlock::KeepIdleContext(EVP_CIPHER_CTX* ctx) const {
    std::lock_guard lock(idleMu_);
    if (idle_.size() >= kMaxIdlePerBlock) return false;
    idle_.push_back(ctx);
    return true;
}

namespace detail {
namespace {

// Fetched once: an implicit fetch on every init costs more than the cipher.
const EVP_CIPHER* Aes256Ctr() {
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CTR", nullptr);
    if (!cipher) throw zumErr::Error("[zumCrypto] AES-256-CTR is not available");
    return cipher;
}

// Cipher contexts kept for reuse; allocating one costs more than a short message.
class ContextPool {
  public:
    ~ContextPool() {
        for (EVP_CIPHER_CTX* ctx : free_)
            EVP_CIPHER_CTX_free(ctx);
    }
    EVP_CIPHER_CTX* Get() {
        {
            std::lock_guard lock(mu_);
            if (!free_.empty()) {
                EVP_CIPHER_CTX* ctx = free_.back();
                free_.pop_back();
                return ctx;
            }
        }
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        if (!ctx) throw zumErr::Error("[zumCrypto] EVP_CIPHER_CTX_new failed");
        return ctx;
    }
    void Put(EVP_CIPHER_CTX* ctx) {
        // Wipes the key schedule; the context's allocation stays for reuse.
        EVP_CIPHER_CTX_reset(ctx);
        std::lock_guard lock(mu_);
        if (free_.size() < kMaxFree) {
            free_.push_back(ctx);
            return;
        }
        EVP_CIPHER_CTX_free(ctx);
    }

  private:
    static constexpr size_t kMaxFree = 64;
    std::mutex mu_;  // guards free_
    std::vector<EVP_CIPHER_CTX*> free_;
};

ContextPool& Pool() {
    static ContextPool pool;
    return pool;
}

}  // namespace

void KeystreamReturner::operator()(EVP_CIPHER_CTX* ctx) const {
    if (block && block->KeepIdleContext(ctx)) return;
    Pool().Put(ctx);
}

Keystream StartKeystream(const Psk32& key, std::string_view iv) {
    if (iv.size() != 16) throw zumErr::Error("[zumCrypto] iv must be 16 bytes");
    Keystream ks(Pool().Get());
    if (EVP_EncryptInit_ex2(ks.get(), Aes256Ctr(), key.data(),
                            reinterpret_cast<const unsigned char*>(iv.data()), nullptr) != 1) {
        throw zumErr::Error("[zumCrypto] EVP_EncryptInit_ex2 failed");
    }
    return ks;
}

Keystream StartKeystream(std::shared_ptr<const AesBlock> block, std::string_view iv) {
    if (iv.size() != 16) throw zumErr::Error("[zumCrypto] iv must be 16 bytes");
    EVP_CIPHER_CTX* keyed = block->TakeIdleContext();
    if (!keyed) {
        Keystream fresh = StartKeystream(block->Key(), iv);
        fresh.get_deleter().block = std::move(block);
        return fresh;
    }
    Keystream ks(keyed, KeystreamReturner{std::move(block)});
    // Without a cipher and key, OpenSSL keeps the schedule and only restarts
    // the counter (and the position inside its block) at iv.
    if (EVP_EncryptInit_ex2(ks.get(), nullptr, nullptr,
                            reinterpret_cast<const unsigned char*>(iv.data()), nullptr) != 1) {
        // Not known to be keyed any more: wiped, and not given back to the block.
        ks.get_deleter().block.reset();
        throw zumErr::Error("[zumCrypto] EVP_EncryptInit_ex2 failed");
    }
    return ks;
}

namespace {

// One per thread; wiped with the thread.
struct ThreadContext {
    ~ThreadContext() {
        EVP_CIPHER_CTX_free(ctx);
        OPENSSL_cleanse(key.data(), key.size());
    }
    EVP_CIPHER_CTX* ctx = nullptr;
    Psk32 key{};  // the key ctx is scheduled for, when keyed
    bool keyed = false;
};

}  // namespace

EVP_CIPHER_CTX* StartThreadKeystream(const Psk32& key, std::string_view iv) {
    if (iv.size() != 16) throw zumErr::Error("[zumCrypto] iv must be 16 bytes");
    thread_local ThreadContext tc;
    if (!tc.ctx) {
        tc.ctx = EVP_CIPHER_CTX_new();
        if (!tc.ctx) throw zumErr::Error("[zumCrypto] EVP_CIPHER_CTX_new failed");
    }
    const bool sameKey = tc.keyed && CRYPTO_memcmp(tc.key.data(), key.data(), key.size()) == 0;
    tc.keyed = false;
    // Without a cipher and key, OpenSSL keeps the schedule and only restarts the counter.
    if (EVP_EncryptInit_ex2(tc.ctx, sameKey ? nullptr : Aes256Ctr(), sameKey ? nullptr : key.data(),
                            reinterpret_cast<const unsigned char*>(iv.data()), nullptr) != 1) {
        throw zumErr::Error("[zumCrypto] EVP_EncryptInit_ex2 failed");
    }
    tc.key = key;
    tc.keyed = true;
    return tc.ctx;
}

void XorKeystream(EVP_CIPHER_CTX* ks, std::span<char> data) {
    XorKeystreamInto(ks, std::string_view(data.data(), data.size()), data.data());
}

void XorKeystreamInto(EVP_CIPHER_CTX* ks, std::string_view in, char* out) {
    if (!TryXorKeystreamInto(ks, in, out)) {
        throw zumErr::Error("[zumCrypto] EVP_EncryptUpdate failed");
    }
}

bool TryXorKeystreamInto(EVP_CIPHER_CTX* ks, std::string_view in, char* out) noexcept {
    auto* src = reinterpret_cast<const unsigned char*>(in.data());
    auto* dst = reinterpret_cast<unsigned char*>(out);
    size_t left = in.size();
    while (left > 0) {
        int chunk = left > size_t(INT_MAX / 2) ? INT_MAX / 2 : int(left);
        int outLen = 0;
        // Counter mode allows in == out; partial overlap is never asked for.
        if (EVP_EncryptUpdate(ks, dst, &outLen, src, chunk) != 1) return false;
        src += chunk;
        dst += chunk;
        left -= size_t(chunk);
    }
    return true;
}

}  // namespace detail
}  // namespace zumCryptoEncryptV3
