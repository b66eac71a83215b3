// When the simulator asks the kernel to defer its accepts to the requests'
// arrival: only once the serving threads keep finding requests not there yet.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "acceptDeferral.h"
#include "zumFile/uniqueFd.h"

namespace {

using watchdogSim::detail::EarlyWakeWatch;

// Counts n connections, those with an index in [waitFrom, waitTo) having
// waited for their request; how many of the n decided to defer.
int Decisions(EarlyWakeWatch& watch, unsigned n, unsigned waitFrom, unsigned waitTo) {
    int decisions = 0;
    for (unsigned i = 0; i < n; ++i)
        decisions += watch.Note(i >= waitFrom && i < waitTo) ? 1 : 0;
    return decisions;
}

TEST(EarlyWakeWatch, DefersOnceAQuarterOfAWindowWaitedForTheirRequest) {
    constexpr unsigned kWindow = EarlyWakeWatch::kWindow;
    EarlyWakeWatch watch;
    // Requests there at once, or nearly always: never.
    EXPECT_EQ(Decisions(watch, 10 * kWindow, 0, 0), 0);
    EXPECT_EQ(Decisions(watch, kWindow, 0, kWindow / 4 - 1), 0);
    // Each window is judged on its own: a quarter of a window's count of
    // waits, half at the end of one window and half at the start of the next.
    EXPECT_EQ(Decisions(watch, 2 * kWindow, kWindow - kWindow / 8, kWindow + kWindow / 8), 0);

    // A quarter of a window: once, at the window's last connection.
    EarlyWakeWatch busy;
    EXPECT_EQ(Decisions(busy, kWindow - 1, 0, kWindow / 4), 0);
    EXPECT_TRUE(busy.Note(false));
    // And never again.
    EXPECT_EQ(Decisions(busy, 3 * kWindow, 0, 3 * kWindow), 0);
}

TEST(DeferAcceptUntilData, SetsTheListenersDeferral) {
    zumFile::UniqueFd listener(::socket(AF_INET, SOCK_STREAM, 0));
    ASSERT_GE(listener.Get(), 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener.Get(), reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener.Get(), 4), 0);
    auto deferral = [&] {
        int seconds = -1;
        socklen_t len = sizeof seconds;
        EXPECT_EQ(::getsockopt(listener.Get(), IPPROTO_TCP, TCP_DEFER_ACCEPT, &seconds, &len), 0);
        return seconds;
    };
    EXPECT_EQ(deferral(), 0);
    watchdogSim::detail::DeferAcceptUntilData(listener.Get());
    EXPECT_GT(deferral(), 0);
}

}  // namespace
