// Export and import of 1,000 nodes apart from the key derivation: the backup
// is sealed with the cheapest scrypt setting the reader accepts, whose own
// time is measured beside it, and each is compared with the physical work it
// cannot avoid: on export, reading the records and writing the same bytes
// atomically to an owner-only file; on import, reading the file and storing
// the records in one statement.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backup/backup.h"
#include "benchDataHome.h"
#include "benchFigures.h"
#include "nodeOps/nodeOps.h"
#include "store/serverDb.h"
#include "store/store.h"
#include "zumFile/zumFile.h"
#include "zumJsonLib/zumJsonLib.h"

namespace {

constexpr int kNodes = 1000;
constexpr zumSealedFile::KdfParams kCheapest{zumSealedFile::kMinLog2N, 8, 1};
const std::string kPassphrase = "a passphrase for the benchmark";

// A node as the application stores it after onboarding.
store::NodeModel Node(int i) {
    std::string ip = "10.20." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
    store::NodeModel n;
    n.ManagerKey = "vmnm://?ip=" + ip + "&k=" + std::string(40, 'K') + std::to_string(i * 7919);
    n.NodeKey = "vmvpn://" + ip + ":443?k=" + std::string(64, 'n') + std::to_string(i);
    n.NodeName = "Provider node " + std::to_string(i + 1);
    n.NodeIp = ip;
    n.Public = i % 3 == 0;
    n.Active = i % 2 == 0;
    n.UpdateTime = "2024-05-01 12:00 (UTC+08:00)";
    n.CreateTime = "2024-04-01 09:30 (UTC+08:00)";
    n.IsSelected = i == 0;
    return n;
}

std::vector<zumSqlite3::KeyValuePair> Records() {
    std::vector<zumSqlite3::KeyValuePair> pairs;
    for (int i = 0; i < kNodes; ++i) {
        store::NodeModel n = Node(i);
        pairs.push_back({n.ManagerKey, zumJsonLib::MustMarshalToString(n)});
    }
    return pairs;
}

// A node database of its own in a temporary data folder, with the 1,000 nodes
// and a backup of them.
struct World {
    BenchDataHome dataHome;
    std::string backupPath;
    std::string error;

    World() {
        if (dataHome.Path().empty()) {
            error = "no temporary folder";
            return;
        }
        backupPath = (dataHome.Path() / "nodes.vmbackup").string();
        store::ResetServerDbForTest();
        store::InitServerDb();
        Fill();
        backup::ExportResult done = backup::ExportNodes(backupPath, kPassphrase, kCheapest);
        if (!done.Msg.empty()) error = done.Msg;
    }
    ~World() { store::ResetServerDbForTest(); }
    static void Empty() { store::ServerDb()->MustDeleteK1(store::k1ServerRecord); }
    static void Fill() { store::ServerDb()->MustMulitSet(store::k1ServerRecord, Records()); }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_ExportBaseline(benchmark::State& state) {
    World& w = GetWorld();
    if (!w.error.empty()) return state.SkipWithError(w.error.c_str());
    const std::string path = (w.dataHome.Path() / "plain").string();
    for (auto _ : state) {
        std::string bytes;
        for (const store::NodeModel& n : nodeOps::GetNodeList())
            bytes += zumJsonLib::MustMarshalToString(n);
        if (zumFile::WriteFileAtomic(path, bytes, 0600)) state.SkipWithError("write failed");
    }
}

void BM_ExportNodes(benchmark::State& state) {
    World& w = GetWorld();
    if (!w.error.empty()) return state.SkipWithError(w.error.c_str());
    const std::string path = (w.dataHome.Path() / "export.vmbackup").string();
    for (auto _ : state) {
        backup::ExportResult done = backup::ExportNodes(path, kPassphrase, kCheapest);
        if (done.Exported != kNodes) state.SkipWithError(done.Msg.c_str());
    }
}

void BM_ImportBaseline(benchmark::State& state) {
    World& w = GetWorld();
    if (!w.error.empty()) return state.SkipWithError(w.error.c_str());
    for (auto _ : state) {
        state.PauseTiming();
        World::Empty();
        std::vector<zumSqlite3::KeyValuePair> records = Records();
        state.ResumeTiming();
        benchmark::DoNotOptimize(zumFile::MustReadFile(w.backupPath));
        store::ServerDb()->MustMulitSet(store::k1ServerRecord, std::move(records));
    }
    World::Fill();
}

void BM_ImportNodes(benchmark::State& state) {
    World& w = GetWorld();
    if (!w.error.empty()) return state.SkipWithError(w.error.c_str());
    for (auto _ : state) {
        state.PauseTiming();
        World::Empty();
        state.ResumeTiming();
        backup::ImportResult done = backup::ImportNodes(w.backupPath, kPassphrase);
        if (done.Added != kNodes) state.SkipWithError(done.Msg.c_str());
    }
    World::Fill();
}

// The key derivation alone, with the setting the backups above use: what to
// take off both backup figures.
void BM_ScryptCheapest(benchmark::State& state) {
    unsigned char key[48];
    const std::string salt(16, 's');
    for (auto _ : state) {
        EVP_PBE_scrypt(kPassphrase.data(), kPassphrase.size(),
                       reinterpret_cast<const unsigned char*>(salt.data()), salt.size(),
                       uint64_t(1) << kCheapest.Log2N, kCheapest.R, kCheapest.P, 0, key,
                       sizeof key);
        benchmark::DoNotOptimize(key);
    }
}

// Compared by CPU time: both sides wait on the same fsync calls, which on a
// shared machine make the wall clock say more about the other programs.
BENCHMARK(BM_ExportBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportNodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportNodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScryptCheapest)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The key derivation is slow on purpose and the baselines have none: it is
    // measured on its own and taken off.
    return benchFigures::RunWithFigures(
        argc, argv,
        {{.Name = "ExportNodes of 1,000 nodes apart from the key derivation",
          .Measured = "BM_ExportNodes",
          .Baseline = "BM_ExportBaseline",
          .Limit = 1.5,
          .Timer = benchFigures::Clock::Cpu,
          .Deducted = "BM_ScryptCheapest"},
         {.Name = "ImportNodes of 1,000 nodes into an empty store apart from the key derivation",
          .Measured = "BM_ImportNodes",
          .Baseline = "BM_ImportBaseline",
          .Limit = 1.5,
          .Timer = benchFigures::Clock::Cpu,
          .Deducted = "BM_ScryptCheapest"}});
}
