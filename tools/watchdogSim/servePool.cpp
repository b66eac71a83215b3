#include "servePool.h"

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <system_error>

namespace watchdogSim::detail {

ServePool::ServePool(int listenFd, size_t maxBusy, ServeFunc serve)
    : listenFd_(listenFd), maxBusy_(maxBusy), serve_(std::move(serve)) {
    std::lock_guard lock(mu_);
    addThreadLocked();
}

ServePool::~ServePool() {
    std::vector<std::thread> threads;
    {
        // No thread is added once closing, so the swapped list is complete.
        std::lock_guard lock(mu_);
        closing_ = true;
        threads.swap(threads_);
    }
    turn_.notify_all();
    // Wakes the accept() in progress with an error, and fails any later one.
    ::shutdown(listenFd_, SHUT_RDWR);
    for (std::thread& t : threads)
        t.join();
}

void ServePool::BeforeWait() {
    std::lock_guard lock(mu_);
    if (closing_ || accepting_ != Accepting::Nobody) return;
    accepting_ = Accepting::Coming;
    if (parked_ > 0) {
        turn_.notify_one();
        return;
    }
    try {
        addThreadLocked();
    } catch (const std::system_error&) {
        // No thread to be had: new connections wait until a call ends.
        accepting_ = Accepting::Nobody;
    }
}

void ServePool::run() {
    while (true) {
        {
            std::unique_lock lock(mu_);
            ++parked_;
            turn_.wait(lock, [&] { return closing_ || accepting_ != Accepting::Taken; });
            --parked_;
            if (closing_) return;
            accepting_ = Accepting::Taken;
        }
        UniqueFd conn = next();
        {
            std::lock_guard lock(mu_);
            accepting_ = Accepting::Nobody;
            if (conn.Get() < 0) return;
            ++busy_;
        }
        serve_(std::move(conn), *this);
        std::lock_guard lock(mu_);
        --busy_;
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

void ServePool::addThreadLocked() {
    if (closing_) return;
    threads_.emplace_back([this] { run(); });
}

}  // namespace watchdogSim::detail
