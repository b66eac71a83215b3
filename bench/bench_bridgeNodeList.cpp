// GetNodeList of 1,000 stored nodes through the exported table (packing in
// libvelmora_core.so, unpacking into window-side objects) against
// SdbGetNodeList alone, on the same database file in the same run. The store
// is filled through this program's own copy of the core; the library keeps
// its copy hidden, so the two open the file side by side.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "VelmoraBridge.h"
#include "benchDataHome.h"
#include "benchFigures.h"
#include "store/serverDb.h"
#include "store/store.h"

namespace {

constexpr int kNodes = 1000;

// A node as the application stores it after onboarding.
store::NodeModel Node(int i) {
    std::string ip = "10.30." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
    store::NodeModel n;
    n.ManagerKey = "vmnm://?ip=" + ip + "&k=" + std::string(43, 'K');
    n.NodeKey = "vmvpn://" + ip + ":443?k=" + std::string(64, 'n') + std::to_string(i);
    n.NodeName = "Provider node " + std::to_string(i + 1);
    n.NodeIp = ip;
    n.Public = i % 3 == 0;
    n.Active = i % 2 == 0;
    n.UpdateTime = "2024-05-01 12:00 (UTC+08:00)";
    n.CreateTime = "2024-04-01 09:30 (UTC+08:00)";
    return n;
}

struct Store {
    BenchDataHome dataHome;
    std::string error;

    Store() {
        if (dataHome.Path().empty()) {
            error = "no temporary folder";
            return;
        }
        for (int i = 0; i < kNodes; ++i) {
            if (std::string err = store::SdbSetServer(Node(i)); !err.empty()) {
                error = err;
                return;
            }
        }
        vmBridge::CreatDb();
        if (vmBridge::GetNodeList().size() != kNodes) error = "the table sees another store";
    }
};

Store& GetStore() {
    static Store store;
    return store;
}

void BM_SdbGetNodeList(benchmark::State& state) {
    Store& s = GetStore();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    for (auto _ : state) {
        std::vector<store::NodeModel> nodes = store::SdbGetNodeList();
        benchmark::DoNotOptimize(nodes.data());
    }
}

void BM_GetNodeListThroughTable(benchmark::State& state) {
    Store& s = GetStore();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    for (auto _ : state) {
        std::vector<vmBridge::NodeModel> nodes = vmBridge::GetNodeList();
        benchmark::DoNotOptimize(nodes.data());
    }
}

BENCHMARK(BM_SdbGetNodeList);
BENCHMARK(BM_GetNodeListThroughTable);

}  // namespace

int main(int argc, char** argv) {
    return benchFigures::RunWithFigures(
        argc, argv,
        {{"GetNodeList of 1,000 nodes through the table", "BM_GetNodeListThroughTable",
          "BM_SdbGetNodeList", benchFigures::Bound::TimeAtMost, 1.15, benchFigures::Clock::Cpu}});
}
