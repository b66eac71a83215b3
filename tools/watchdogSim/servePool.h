// Serves the connections of a listening socket on a pool of threads. Every
// idle thread waits in accept(), where the kernel hands each connection to
// one of them, so a call costs neither a thread start nor a hand-over between
// threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "simSocket.h"

namespace watchdogSim::detail {

class ServePool {
  public:
    using ServeFunc = std::function<void(UniqueFd conn)>;

    // Starts serving listenFd, a blocking listener, at once. The pool grows
    // while every thread is busy; with maxBusy connections in service,
    // further ones are closed as soon as they are accepted. Throws
    // std::system_error when no thread can be started.
    ServePool(int listenFd, size_t maxBusy, ServeFunc serve);
    // Shuts the listener down, which ends every accept(), and waits for the
    // connections in service to end.
    ~ServePool();
    ServePool(const ServePool&) = delete;
    ServePool& operator=(const ServePool&) = delete;

  private:
    void run();
    // The next connection to serve; none once stopped.
    UniqueFd next();
    bool atCapacity();
    void addThread();  // throws std::system_error

    const int listenFd_;
    const size_t maxBusy_;
    const ServeFunc serve_;

    std::mutex mu_;  // guards threads_, idle_, busy_, and the setting of closing_
    std::vector<std::thread> threads_;
    size_t idle_ = 0;  // threads waiting for a connection
    size_t busy_ = 0;  // threads serving one
    std::atomic<bool> closing_{false};
};

}  // namespace watchdogSim::detail
