// Serves the connections of a listening socket on a pool of threads. One
// thread at a time waits in accept() and serves what it accepts itself; it
// hands the accepting over to another thread only when its call is about to
// wait (for the peer, a delay or a callback). Quick calls in a row are so
// served by one thread, like a one-thread server, without a thread start or
// a hand-over between threads, while slow calls never hold up the others.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "simSocket.h"

namespace watchdogSim::detail {

class ServePool {
  public:
    using ServeFunc = std::function<void(UniqueFd conn, ServePool& pool)>;

    // Starts serving listenFd, a blocking listener, at once. With maxBusy
    // connections in service, further ones are closed as soon as they are
    // accepted. Throws std::system_error when no thread can be started.
    ServePool(int listenFd, size_t maxBusy, ServeFunc serve);
    // Shuts the listener down, which ends every accept(), and waits for the
    // connections in service to end.
    ~ServePool();
    ServePool(const ServePool&) = delete;
    ServePool& operator=(const ServePool&) = delete;

    // Called by a serving thread before its call waits: makes sure another
    // thread accepts new connections meanwhile.
    void BeforeWait();

  private:
    enum class Accepting { Nobody, Coming, Taken };

    void run();
    // The next connection to serve; none once closing.
    UniqueFd next();
    bool atCapacity();
    void addThreadLocked();  // throws std::system_error

    const int listenFd_;
    const size_t maxBusy_;
    const ServeFunc serve_;

    std::mutex mu_;  // guards threads_, accepting_, parked_, busy_, and the setting of closing_
    std::condition_variable turn_;  // a parked thread may take over the accepting
    std::vector<std::thread> threads_;
    Accepting accepting_ = Accepting::Nobody;
    size_t parked_ = 0;  // threads waiting for the accepting turn
    size_t busy_ = 0;    // threads serving a connection
    std::atomic<bool> closing_{false};
};

}  // namespace watchdogSim::detail
