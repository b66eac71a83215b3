/*
 * Tries random 127.x.y.z addresses on the given port until the simulator starts on one, and
 * returns null after 100 failed starts, whatever their cause.
 */
#include <random>

#include "watchdogSimCore.h"

namespace watchdogSim {

std::unique_ptr<WatchdogSimulator> StartOnRandomLoopbackAddress(uint16_t port) {
    static thread_local std::mt19937 rng{std::random_device{}()};
    // Leaves out 0 and 255, so no network or broadcast address comes up.
    std::uniform_int_distribution<int> part(1, 254);
    auto sim = std::make_unique<WatchdogSimulator>();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string ip = "127." + std::to_string(part(rng)) + "." +
                               std::to_string(part(rng)) + "." + std::to_string(part(rng));
        if (!sim->Start(ip, port)) return sim;
    }
    return nullptr;
}

}  // namespace watchdogSim
