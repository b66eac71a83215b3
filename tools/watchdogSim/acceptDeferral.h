// When the simulator asks the kernel to wake its accepting thread only once a
// connection's request has come (TCP_DEFER_ACCEPT), and the asking.
#pragma once

#include <mutex>

namespace watchdogSim::detail {

// Asks the kernel to wake an accept() on the listener only once the
// connection's first bytes have come (TCP_DEFER_ACCEPT, 1 s; a connection
// that stays silent is still accepted after about that long).
void DeferAcceptUntilData(int listenFd);

// Tells from the connections served whether the serving threads are woken
// before the requests come: they are when a quarter or more of a window of 64
// connections had to wait for their request. Not deferring is quicker where
// cores are to spare: the thread woken at the handshake wakes up while the
// client sends, and the request has nearly always come when it runs
// (deferring cost 4 to 5 us a call there). But where the woken thread runs at
// once on the client's own core (a small or busy machine) it accepts, finds
// nothing, sleeps and is woken again, which costs more than the call.
// Safe from any thread.
class EarlyWakeWatch {
  public:
    static constexpr unsigned kWindow = 64;
    // Counts one connection; true once, for the one that decides to defer.
    bool Note(bool waitedForRequest);

  private:
    std::mutex mu_;  // guards calls_, waited_, decided_
    unsigned calls_ = 0;
    unsigned waited_ = 0;
    bool decided_ = false;
};

}  // namespace watchdogSim::detail
