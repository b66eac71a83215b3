// SdbGetNodeList over 1,000 stored nodes against the engine's own query of
// the same table in the same file, read through the SQLCipher C API.
#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "benchDataHome.h"
#include "benchFigures.h"
#include "store/serverDb.h"
#include "store/store.h"

namespace {

// Fills one temporary node database through the store's own write call, then times two ways of
// reading it back. Both benchmarks share one lazily built Store, so whichever runs first pays for
// the fill before its timed loop starts, and a failed fill makes both skip with the same error.
// The baseline copies raw key and value bytes, while the measured call returns finished node
// records; main hands the pair to the figure runner with a limit on their ratio.
constexpr int kNodes = 1000;

std::string Hex(std::string_view bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    // Unsigned, so that a byte of 0x80 or more is not negative when shifted and cannot index
    // before the digit table.
    for (unsigned char b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0f]);
    }
    return out;
}

// A node as the application stores it after onboarding.
store::NodeModel Node(int i) {
    // The last octet stays within 1 to 250: node 999 gets 10.20.3.250.
    std::string ip = "10.20." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
    store::NodeModel n;
    n.ManagerKey =
        "vmnm://?ip=" + ip + "&k=" + Hex(std::to_string(i * 7919)) + std::string(30, 'K');
    n.NodeKey = "vmvpn://" + ip + ":443?k=" + std::string(64, 'n') + std::to_string(i);
    n.NodeName = "Provider node " + std::to_string(i + 1);
    n.NodeIp = ip;
    n.Public = i % 3 == 0;
    n.Active = i % 2 == 0;
    n.UpdateTime = "2024-05-01 12:00:00";
    n.CreateTime = "2024-04-01 09:30:00";
    return n;
}

// A node database of its own in a temporary data folder, filled once.
struct Store {
    // Declared first and so destroyed last: the destructor resets the database while this object
    // still exists.
    BenchDataHome dataHome;
    std::string dbPath;
    std::string error;

    Store() {
        if (dataHome.Path().empty()) {
            error = "no temporary folder";
            return;
        }
        store::ResetServerDbForTest();
        for (int i = 0; i < kNodes; ++i) {
            // The first failed write ends the fill and leaves dbPath empty, so error must be
            // checked before the path is used.
            if (std::string err = store::SdbSetServer(Node(i)); !err.empty()) {
                error = err;
                return;
            }
        }
        dbPath = store::MustGetServerDbPath();
    }
    ~Store() { store::ResetServerDbForTest(); }
};

Store& GetStore() {
    static Store store;
    return store;
}

void BM_EngineQuery(benchmark::State& state) {
    Store& s = GetStore();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    sqlite3* db = nullptr;
    // Without the create flag a wrong path is an error here, not a new empty database.
    if (sqlite3_open_v2(s.dbPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return state.SkipWithError("the engine cannot open the node database");
    }
    const std::string sql =
        "SELECT k,v FROM `zum_" + Hex(store::k1ServerRecord) + "` ORDER BY k DESC";
    size_t rows = 0;
    for (auto _ : state) {
        // Prepared anew in each iteration, so the cost of parsing the SQL counts as part of the
        // query.
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        std::vector<std::pair<std::string, std::string>> out;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // Copied at once, because the column pointers are valid only until the next step or
            // finalize.
            out.emplace_back(std::string(static_cast<const char*>(sqlite3_column_blob(stmt, 0)),
                                         size_t(sqlite3_column_bytes(stmt, 0))),
                             std::string(static_cast<const char*>(sqlite3_column_blob(stmt, 1)),
                                         size_t(sqlite3_column_bytes(stmt, 1))));
        }
        sqlite3_finalize(stmt);
        rows = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    sqlite3_close(db);
    state.counters["rows"] = double(rows);
}

void BM_SdbGetNodeList(benchmark::State& state) {
    Store& s = GetStore();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<store::NodeModel> nodes = store::SdbGetNodeList();
        rows = nodes.size();
        benchmark::DoNotOptimize(nodes.data());
    }
    state.counters["rows"] = double(rows);
}

BENCHMARK(BM_EngineQuery);
BENCHMARK(BM_SdbGetNodeList);

}  // namespace

int main(int argc, char** argv) {
    return benchFigures::RunWithFigures(
        argc, argv,
        {{"SdbGetNodeList of 1,000 nodes", "BM_SdbGetNodeList", "BM_EngineQuery",
          benchFigures::Bound::TimeAtMost, 1.5, benchFigures::Clock::Cpu}});
}
