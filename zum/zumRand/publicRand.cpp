#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <pthread.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>

#include "zumErr/zumErr.h"
#include "zumRand/zumRand.h"

namespace zumRand {
namespace {

constexpr size_t kPoolSize = 4096;
// Larger asks go to the DRBG directly; a pool serves many small ones.
constexpr size_t kMaxFromPool = 256;

// Raised in every forked child: a pool filled before the fork is then
// dropped, so parent and child never send the same IV.
std::atomic<uint64_t> forkGeneration{0};

void AfterForkInChild() {
    forkGeneration.fetch_add(1, std::memory_order_relaxed);
}

struct Pool {
    ~Pool() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
    std::array<unsigned char, kPoolSize> bytes{};
    size_t used = kPoolSize;  // bytes[used..] not yet handed out
    uint64_t generation = 0;
};

void MustDrbgFill(void* out, size_t n) {
    if (n > INT_MAX) throw zumErr::Error("[MustFillPublicRandBytes] n too large");
    if (RAND_bytes(static_cast<unsigned char*>(out), int(n)) != 1) {
        throw zumErr::Error("[MustFillPublicRandBytes] random source failed");
    }
}

}  // namespace

void MustFillPublicRandBytes(std::span<char> out) {
    if (out.empty()) return;
    if (out.size() > kMaxFromPool) return MustDrbgFill(out.data(), out.size());
    static const bool forkHookSet = pthread_atfork(nullptr, nullptr, AfterForkInChild) == 0;
    // Without the fork hook the pool cannot tell a child from its parent.
    if (!forkHookSet) return MustDrbgFill(out.data(), out.size());
    thread_local Pool pool;
    const uint64_t generation = forkGeneration.load(std::memory_order_relaxed);
    if (pool.generation != generation || kPoolSize - pool.used < out.size()) {
        pool.used = kPoolSize;
        MustDrbgFill(pool.bytes.data(), kPoolSize);
        pool.used = 0;
        pool.generation = generation;
    }
    std::memcpy(out.data(), pool.bytes.data() + pool.used, out.size());
    pool.used += out.size();
}

}  // namespace zumRand
