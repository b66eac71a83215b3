/*
 * Lends out reader and writer contexts and keeps returned ones for reuse, so that their write
 * buffers need not grow anew each time; one mutex guards the idle list.
 */
#include <mutex>
#include <new>
#include <vector>

#include "zumJsonLib/zumJsonLib.h"

namespace zumJsonLib {

namespace {

struct ContextPool {
    std::mutex mu;
    std::vector<std::unique_ptr<Context>> idle;  // guarded by mu
};

ContextPool& Pool() {
    static ContextPool pool;
    return pool;
}

ContextPtr Take() {
    std::unique_ptr<Context> ctx;
    {
        std::lock_guard lock(Pool().mu);
        if (!Pool().idle.empty()) {
            ctx = std::move(Pool().idle.back());
            Pool().idle.pop_back();
        }
    }
    // Built outside the lock, so an allocation does not hold up other threads.
    if (!ctx) ctx = std::make_unique<Context>();
    ctx->readerPos = 0;
    ctx->writerPos = 0;
    return ContextPtr(ctx.release());
}

}  // namespace

void ContextReturner::operator()(Context* ctx) const {
    std::unique_ptr<Context> owned(ctx);
    // An idle context keeps no hold on the caller's input.
    owned->readerData = {};
    // Declared after owned, so the lock is released before a context that could not be kept is
    // freed.
    std::lock_guard lock(Pool().mu);
    try {
        Pool().idle.push_back(std::move(owned));
    } catch (const std::bad_alloc&) {
        // No room to keep it: the context is simply freed.
    }
}

ContextPtr PoolGetContextForRead(std::string_view data) {
    ContextPtr ctx = Take();
    ctx->readerData = data;
    return ctx;
}

ContextPtr PoolGetContextWithWriteBuf() {
    ContextPtr ctx = Take();
    ctx->readerData = {};
    return ctx;
}

void PoolPutContextWithWriteBuf(ContextPtr ctx) {
    ctx.reset();
}

}  // namespace zumJsonLib
