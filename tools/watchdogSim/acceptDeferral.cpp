/*
 * Turns on the kernel's accept deferral and decides, from windows of 64 served connections, when
 * to ask for it.
 */
#include "acceptDeferral.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace watchdogSim::detail {

void DeferAcceptUntilData(int listenFd) {
    int deferSeconds = 1;
    ::setsockopt(listenFd, IPPROTO_TCP, TCP_DEFER_ACCEPT, &deferSeconds, sizeof deferSeconds);
}

bool EarlyWakeWatch::Note(bool waitedForRequest) {
    std::lock_guard lock(mu_);
    if (decided_) return false;
    ++calls_;
    if (waitedForRequest) ++waited_;
    if (calls_ < kWindow) return false;
    // 16 waits of 64 are enough (16 * 4 = 64); with 15 a new window starts.
    decided_ = waited_ * 4 >= kWindow;
    calls_ = 0;
    waited_ = 0;
    return decided_;
}

}  // namespace watchdogSim::detail
