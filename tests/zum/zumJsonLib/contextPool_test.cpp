/*
 * Tests that a context given back to the pool is reused in a clean state, and that threads can
 * read at the same time, each with its own context.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "zumJsonLib/zumJsonLib.h"

using namespace zumJsonLib;

namespace {

TEST(ContextPool, ReturnedContextComesBackResetWithItsBuffer) {
    std::string input = R"("a\nb")";
    Context* first = nullptr;
    {
        auto ctx = PoolGetContextForRead(input);
        // Kept for comparing addresses; the context itself goes back to the pool below.
        first = ctx.get();
        EXPECT_EQ(ReadJsonString(*ctx), "a\nb");
        PoolPutContextWithWriteBuf(std::move(ctx));
    }
    auto again = PoolGetContextWithWriteBuf();
    ASSERT_EQ(again.get(), first);
    EXPECT_TRUE(again->readerData.empty());
    EXPECT_EQ(again->readerPos, 0u);
    EXPECT_EQ(again->writerPos, 0u);
    EXPECT_GE(again->writerData.size(), 64u);
}

TEST(ContextPool, ThreadsReadWithTheirOwnContexts) {
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            std::string want = "thread\t" + std::to_string(t);
            // The input has an escape where the wanted text has a real tab, so each read has to
            // unescape, and contexts mixed up between threads would show as wrong texts.
            std::string input = "\"thread\\t" + std::to_string(t) + "\"";
            for (int i = 0; i < 2000; ++i) {
                auto ctx = PoolGetContextForRead(input);
                if (ReadJsonString(*ctx) != want) ++wrong;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
