// One health round over 200 stored nodes, 20 of which never answer, against
// one check of a node that never answers: the round should cost about one
// watchdog time-out, not twenty.
//
// The time-out is shortened to 1 s (VELMORA_TEST_CALL_TIMEOUT_MS, unless the
// caller set it): the round's silent checks wait side by side for one
// time-out and the answering nodes take a fixed time beside them, so the
// ratio only falls as the time-out grows.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "benchDataHome.h"
#include "benchFigures.h"
#include "health/health.h"
#include "nodeOps/nodeOps.h"
#include "store/serverDb.h"
#include "store/store.h"
#include "watchdogSimCore.h"

namespace {

constexpr int kNodes = 200;
constexpr int kSilent = 20;

// A node database in a temporary data folder and one simulator per node on a
// loopback address of its own, every tenth one silent.
struct World {
    BenchDataHome dataHome;
    std::vector<std::unique_ptr<watchdogSim::WatchdogSimulator>> sims;
    std::string silentKey;
    std::string error;

    World() {
        if (dataHome.Path().empty()) {
            error = "no temporary folder";
            return;
        }
        ::setenv("VELMORA_TEST_CALL_TIMEOUT_MS", "1000", 0);
        store::ResetServerDbForTest();
        for (int i = 0; i < kNodes; ++i) {
            auto sim = watchdogSim::StartOnRandomLoopbackAddress(9080);
            if (!sim) {
                error = "no free loopback address for a simulator";
                return;
            }
            if (i % (kNodes / kSilent) == 0) {
                sim->SetMisbehaviour(watchdogSim::Misbehaviour::NoAnswer);
                silentKey = sim->ServerKeyText();
            }
            store::NodeModel n;
            n.ManagerKey = sim->ServerKeyText();
            n.NodeKey = "key-" + std::to_string(i);
            n.NodeName = "node " + std::to_string(i);
            if (std::string err = store::SdbSetServer(n); !err.empty()) {
                error = err;
                return;
            }
            sims.push_back(std::move(sim));
        }
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_OneSilentCheck(benchmark::State& state) {
    World& w = GetWorld();
    if (!w.error.empty()) return state.SkipWithError(w.error.c_str());
    for (auto _ : state) {
        rsp::RefereshInfo got = nodeOps::RefreshVpnServer_NotAllowInMainThread(w.silentKey);
        if (!got.networkError) {
            state.SkipWithError("the silent node answered");
            break;
        }
    }
}

void BM_HealthRound(benchmark::State& state) {
    World& w = GetWorld();
    if (!w.error.empty()) return state.SkipWithError(w.error.c_str());
    for (auto _ : state) {
        if (!health::StartRound()) {
            state.SkipWithError("the round did not start");
            break;
        }
        health::WaitRound();
    }
    int unreachable = 0;
    for (const health::NodeHealthEntry& e : health::GetNodeHealthList())
        unreachable += !e.Health.Reachable;
    state.counters["nodes"] = kNodes;
    state.counters["unreachable"] = unreachable;
}

BENCHMARK(BM_OneSilentCheck)->UseRealTime()->Iterations(1);
BENCHMARK(BM_HealthRound)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return benchFigures::RunWithFigures(
        argc, argv,
        {{"health round, 200 nodes of which 20 silent", "BM_HealthRound/iterations:1/real_time",
          "BM_OneSilentCheck/iterations:1/real_time", benchFigures::Bound::TimeAtMost, 1.5,
          benchFigures::Clock::Real}});
}
