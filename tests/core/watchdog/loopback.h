// Loopback peers for the watchdog tests. The watchdog port is fixed at 9080,
// so each test takes its own random address in 127.0.0.0/8 (never .0.0.1 or
// .0.0.2, where a person may run the simulator) to stay clear of others.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "watchdogSimCore.h"
#include "zumFile/uniqueFd.h"

namespace loopback {

inline std::string RandomLoopbackIp() {
    static std::mt19937 rng{std::random_device{}()};
    std::uniform_int_distribution<int> part(1, 254);
    return "127." + std::to_string(part(rng)) + "." + std::to_string(part(rng)) + "." +
           std::to_string(part(rng));
}

// A socket bound to a random loopback address on port 9080; empty ip when
// none was free after many tries.
struct Bound9080 {
    zumFile::UniqueFd fd;
    std::string ip;
};

inline Bound9080 BindRandom9080(int type) {
    for (int i = 0; i < 50; ++i) {
        std::string ip = RandomLoopbackIp();
        zumFile::UniqueFd fd(::socket(AF_INET, type | SOCK_CLOEXEC, 0));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(9080);
        inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
        if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            return {std::move(fd), ip};
        }
    }
    return {};
}

// A simulator on ip:9080. On ::1 there is only one address, so a busy port
// is waited for (a bounded while) instead of skipped.
inline std::string StartOn9080(watchdogSim::WatchdogSimulator& sim, bool ipv6 = false) {
    for (int i = 0; i < 100; ++i) {
        std::string ip = ipv6 ? "::1" : RandomLoopbackIp();
        if (!sim.Start(ip, 9080)) return ip;
        if (ipv6) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "no free loopback address for port 9080";
    return "";
}

// ip:9080 where nothing listens: connecting is refused.
inline std::string RefusingIp() {
    // A free address: bound to prove it, closed again at once.
    return BindRandom9080(SOCK_STREAM).ip;
}

// A listener on ip:9080 whose accept queue (backlog 0) is full and never
// accepted: new connection attempts get no answer, as behind a filter.
class FilteredPort {
  public:
    FilteredPort() {
        Bound9080 b = BindRandom9080(SOCK_STREAM);
        listener_ = std::move(b.fd);
        ip_ = b.ip;
        if (!listener_.Valid() || ::listen(listener_.Get(), 0) != 0) {
            ADD_FAILURE() << "cannot listen";
            return;
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(9080);
        inet_pton(AF_INET, ip_.c_str(), &a.sin_addr);
        filler_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        ::connect(filler_.Get(), reinterpret_cast<sockaddr*>(&a), sizeof a);
        pollfd pfd{filler_.Get(), POLLOUT, 0};
        if (::poll(&pfd, 1, 5000) != 1) ADD_FAILURE() << "the filler did not connect";
    }
    const std::string& Ip() const { return ip_; }

  private:
    zumFile::UniqueFd listener_;
    std::string ip_;
    zumFile::UniqueFd filler_;
};

}  // namespace loopback
