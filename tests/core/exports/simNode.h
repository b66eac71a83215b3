// A watchdog simulator serving on port 9080 of a random loopback address, so
// that tests running side by side (and a person's own simulator on 127.0.0.1
// or .2) never meet.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "watchdogSimCore.h"

inline std::unique_ptr<watchdogSim::WatchdogSimulator> StartSimOnRandomLoopback() {
    static std::mt19937 rng{std::random_device{}()};
    std::uniform_int_distribution<int> part(3, 254);
    for (int attempt = 0; attempt < 50; ++attempt) {
        auto sim = std::make_unique<watchdogSim::WatchdogSimulator>();
        std::string ip = "127." + std::to_string(part(rng)) + "." + std::to_string(part(rng)) +
                         "." + std::to_string(part(rng));
        if (!sim->Start(ip, 9080)) return sim;
    }
    ADD_FAILURE() << "no free loopback address for the simulator";
    return nullptr;
}
