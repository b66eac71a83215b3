/*
 * Keeps a mutex-guarded stack of emptied buffers, so the one given back last goes out first. When
 * none is left, a new one is made outside the lock.
 */
#include "bufferPool.h"

#include <mutex>
#include <vector>

namespace zumRpcGoClientPv4::detail {
namespace {

constexpr size_t kMaxFree = 64;
constexpr size_t kMaxKeptCapacity = 1 << 20;

std::mutex poolMu;  // guards freeBuffers
std::vector<Buffer>& FreeBuffers() {
    static std::vector<Buffer> freeBuffers;
    return freeBuffers;
}

}  // namespace

Buffer GetBuffer() {
    {
        std::lock_guard lock(poolMu);
        auto& free = FreeBuffers();
        if (!free.empty()) {
            Buffer buf = std::move(free.back());
            free.pop_back();
            return buf;
        }
    }
    return std::make_unique<std::string>();
}

void PutBuffer(Buffer buf) {
    // Null is accepted, so releasing the same response twice adds nothing the second time.
    if (!buf || buf->capacity() > kMaxKeptCapacity) return;
    buf->clear();
    std::lock_guard lock(poolMu);
    auto& free = FreeBuffers();
    if (free.size() < kMaxFree) free.push_back(std::move(buf));
}

}  // namespace zumRpcGoClientPv4::detail
