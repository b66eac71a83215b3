// How the node operations grow with the stored list: GetNodeList, and adding
// plus renaming one node, through the exported table at 100, 1,000 and 10,000
// stored nodes, each reported per stored node. A step that grows no faster
// than the list keeps its cost per node flat (or falling, as its fixed part
// spreads over more nodes); a quadratic one multiplies it by ten from one
// size to the next. The store is filled through this program's own copy
// of the core and grows between the sizes; the library opens the same file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "VelmoraBridge.h"
#include "benchDataHome.h"
#include "benchFigures.h"
#include "store/store.h"

namespace {

constexpr int kSizes[] = {100, 1000, 10000};

store::NodeModel Node(int i) {
    std::string ip = "10." + std::to_string(40 + i / 62500) + "." + std::to_string(i / 250 % 250) +
                     "." + std::to_string(i % 250 + 1);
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

// One store for the whole run, grown to each size before its benchmarks run.
struct GrowingStore {
    BenchDataHome dataHome;
    std::string error;
    int stored = 0;

    GrowingStore() {
        if (dataHome.Path().empty()) {
            error = "no temporary folder";
            return;
        }
        vmBridge::CreatDb();
    }

    // One write for all the new nodes: a commit per node would take minutes.
    void GrowTo(int size) {
        if (!error.empty() || stored >= size) return;
        std::vector<store::NodeModel> nodes;
        for (int i = stored; i < size; ++i)
            nodes.push_back(Node(i));
        error = store::SdbSetServers(std::move(nodes));
        stored = size;
        if (error.empty() && vmBridge::GetNodeList().size() != size_t(size)) {
            error = "the table sees another store";
        }
    }
};

GrowingStore& GetStore() {
    static GrowingStore store;
    return store;
}

void SetPerNode(benchmark::State& state, int size) {
    // Seconds of CPU time per iteration and stored node, shown in ns.
    state.counters["per_node"] =
        benchmark::Counter(double(state.iterations()) * size,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GetNodeList(benchmark::State& state, int size) {
    GrowingStore& s = GetStore();
    s.GrowTo(size);
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    for (auto _ : state) {
        std::vector<vmBridge::NodeModel> nodes = vmBridge::GetNodeList();
        benchmark::DoNotOptimize(nodes.data());
    }
    SetPerNode(state, size);
}

// Adds one node, renames it, and (untimed) deletes it again so the size stays.
void BM_AddAndRename(benchmark::State& state, int size) {
    GrowingStore& s = GetStore();
    s.GrowTo(size);
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    store::NodeModel added = Node(size);
    added.Public = false;  // a public node would ask its watchdog first
    added.IsSelected = false;
    int round = 0;
    for (auto _ : state) {
        added.NodeName = "Added node " + std::to_string(++round);
        rsp::AddServerErrorInfo info = vmBridge::AddServer(added);
        std::string renamed = vmBridge::RenameNode(added.ManagerKey, "Renamed node");
        state.PauseTiming();
        vmBridge::DeleteNodeByKeyAndAutoSelect(added.ManagerKey);
        state.ResumeTiming();
        if (!info.ErrContent.empty() || !renamed.empty()) {
            state.SkipWithError("adding or renaming failed");
            break;
        }
    }
    SetPerNode(state, size);
}

}  // namespace

int main(int argc, char** argv) {
    using benchFigures::Bound;
    using benchFigures::Clock;
    // Registered size by size, so that the store only ever grows.
    for (int size : kSizes) {
        std::string n = std::to_string(size);
        benchmark::RegisterBenchmark(("BM_GetNodeList/" + n).c_str(), BM_GetNodeList, size);
        benchmark::RegisterBenchmark(("BM_AddAndRename/" + n).c_str(), BM_AddAndRename, size);
    }
    std::vector<benchFigures::Figure> figures;
    // Each size against the one before it, per node.
    for (const char* op : {"BM_GetNodeList", "BM_AddAndRename"}) {
        for (size_t i = 1; i < std::size(kSizes); ++i) {
            int size = kSizes[i];
            int before = kSizes[i - 1];
            benchFigures::Figure f;
            f.Name = std::string(op + 3) + " per node at " + std::to_string(size) + " against " +
                     std::to_string(before);
            f.Measured = std::string(op) + "/" + std::to_string(size);
            f.Baseline = std::string(op) + "/" + std::to_string(before);
            f.Kind = Bound::TimeAtMost;
            // Per node and ten times the nodes: an n log n step grows by about
            // half, a quadratic one ten times.
            f.Limit = 1.5;
            f.Timer = Clock::Cpu;
            f.MeasuredItems = size;
            f.BaselineItems = before;
            figures.push_back(f);
        }
    }
    return benchFigures::RunWithFigures(argc, argv, figures);
}
