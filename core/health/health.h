// Health checks of every stored node. A check is the node refresh of nodeOps,
// so it changes the node's record exactly as a refresh does and keeps its
// outcome as the node's health (k1NodeHealth). A round checks every node
// stored when it starts, many at once, on worker threads of its own; the
// window layer starts rounds and polls, the command line starts one and waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/nodeHealth.h"

namespace health {

// At most this many checks of a round wait at once. A silent node holds its
// check for the whole watchdog time-out, so a round with fewer silent nodes
// than this lasts about one time-out however many nodes answer; each further
// batch of silent nodes adds up to one more.
inline constexpr size_t kMaxChecksInFlight = 32;

// Starts a round over the nodes stored now and returns at once. False when a
// round is running already (it goes on) or no worker thread could be started.
bool StartRound();
bool RoundRunning();
// Blocks until no round is running.
void WaitRound();
// Abandons the round in flight: its calls are given up at once and it stores
// nothing more. Returns once its threads have ended.
void StopRound();

// One stored node and the outcome of its last check.
struct NodeHealthEntry {
    std::string ManagerKey;
    bool Checked = false;  // false: never checked; Health is then empty
    store::NodeHealth Health;
};
// One entry per stored node, in store order.
std::vector<NodeHealthEntry> GetNodeHealthList();

// Minutes between automatic rounds, k1UserDefault's UserHealthCheckMinutes:
// 10 when not set (or not a number), 0 when automatic rounds are off.
inline constexpr int64_t kDefaultHealthCheckMinutes = 10;
int64_t GetHealthCheckMinutes();
// Gives the write's error text; refuses a negative number.
std::string SetHealthCheckMinutes(int64_t minutes);

}  // namespace health
