#include "servePool.h"

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <system_error>

namespace watchdogSim::detail {

ServePool::ServePool(int listenFd, size_t maxBusy, ServeFunc serve)
    : listenFd_(listenFd), maxBusy_(maxBusy), serve_(std::move(serve)) {
    addThread();
}

ServePool::~ServePool() {
    std::vector<std::thread> threads;
    {
        // No thread is added once closing, so the swapped list is complete.
        std::lock_guard lock(mu_);
        closing_ = true;
        threads.swap(threads_);
    }
    // Wakes every accept() with an error, now and for any later call.
    ::shutdown(listenFd_, SHUT_RDWR);
    for (std::thread& t : threads)
        t.join();
}

void ServePool::run() {
    while (true) {
        UniqueFd conn = next();
        if (conn.Get() < 0) return;
        bool lastIdle = false;
        {
            std::lock_guard lock(mu_);
            --idle_;
            ++busy_;
            lastIdle = idle_ == 0;
        }
        // Someone must wait for the next connection while this one is served.
        if (lastIdle) {
            try {
                addThread();
            } catch (const std::system_error&) {
                // No thread to be had: the pool serves with the threads it has.
            }
        }
        serve_(std::move(conn));
        std::lock_guard lock(mu_);
        --busy_;
        ++idle_;
    }
}

UniqueFd ServePool::next() {
    while (!closing_) {
        UniqueFd conn(::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (conn.Get() >= 0) {
            if (atCapacity()) continue;  // closed at once
            return conn;
        }
        if (errno != EINTR && errno != ECONNABORTED && !closing_) {
            // Out of descriptors or alike: the listener stays ready, so pause.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    return UniqueFd();
}

bool ServePool::atCapacity() {
    std::lock_guard lock(mu_);
    return busy_ >= maxBusy_;
}

void ServePool::addThread() {
    std::lock_guard lock(mu_);
    if (closing_) return;
    threads_.emplace_back([this] { run(); });
    ++idle_;
}

}  // namespace watchdogSim::detail
