// Window-side calls of the health checks, additions beside the 33 operations.
// Qt-free, like the rest of the bridge, so the command-line client shares it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BridgeRecords.h"

namespace vmBridge {

using rsp::NodeHealthInfo;

// Starts checking every stored node on the core's own threads and returns at
// once; false when a round runs already.
bool StartHealthRound();
bool HealthRoundRunning();
void WaitHealthRound();  // background
// Gives up the round in flight; returns once its threads have ended (calls in
// flight are given up, so this is prompt).
void StopHealthRound();
// One entry per stored node, in store order.
std::vector<NodeHealthInfo> GetNodeHealthList();
// Minutes between automatic rounds; 0: off.
int64_t GetHealthCheckMinutes();
std::string SetHealthCheckMinutes(int64_t minutes);

}  // namespace vmBridge
