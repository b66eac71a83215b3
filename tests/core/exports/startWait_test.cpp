// Calls that arrive while CreatDb is still opening the store wait for it and
// then see the same store.
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "VelmoraBridge.h"
#include "support/TempDir.h"

namespace {

TEST(StartWait, CallsRacingCreatDbAllSeeOneStore) {
    TempDir home;
    ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);

    constexpr int kCallers = 6;
    // Seven arrivals, the six callers and the CreatDb thread, release all of them together.
    std::latch go(kCallers + 1);
    std::vector<std::thread> threads;
    // Both start values fail the checks below, so a caller that never stored its result is
    // noticed. Each thread writes only its own element, which needs no lock.
    std::vector<int> listed(kCallers, -1);
    std::vector<int> selected(kCallers, 1);
    threads.emplace_back([&] {
        go.arrive_and_wait();
        vmBridge::CreatDb();
    });
    for (int i = 0; i < kCallers; ++i) {
        threads.emplace_back([&, i] {
            go.arrive_and_wait();
            if (i % 2) {
                listed[i] = static_cast<int>(vmBridge::GetNodeList().size());
            } else {
                vmBridge::ServerChangeAutoUpdate(true);
                selected[i] = vmBridge::GetSelectedNode().has_value() ? 1 : 0;
            }
        });
    }
    // The results are read only after every thread has ended.
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kCallers; ++i) {
        if (i % 2) {
            EXPECT_EQ(listed[i], 0) << i;
        } else {
            EXPECT_EQ(selected[i], 0) << i;
        }
    }
    // The even callers wrote true while the store was opening; reading it back shows that the
    // write was kept.
    EXPECT_TRUE(vmBridge::ServerNeedAutoUpdate());
}

}  // namespace
