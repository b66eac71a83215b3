// The node list as a table for people or as JSON for scripts.
#pragma once

#include <string>
#include <vector>

#include "VelmoraBridge.h"
#include "VelmoraHealth.h"

namespace velmoraCli {

// Rows of cells, each column as wide as its widest cell, two blanks between.
std::string AlignedTable(const std::vector<std::vector<std::string>>& rows);

// How the node's last health check went: "reachable", "unreachable" or
// "not checked" (also for a node without an entry: null).
std::string HealthText(const vmBridge::NodeHealthInfo* health);
// The entry of each stored node by its server key text, null when it has none.
const vmBridge::NodeHealthInfo* FindHealth(const std::vector<vmBridge::NodeHealthInfo>& list,
                                           const std::string& managerKey);

// One row per node: a "*" for the selected one, name, address, status,
// permission, the last refresh, and the stored outcome of its last health
// check. No keys: they are secrets.
std::string NodeTable(const std::vector<vmBridge::NodeModel>& nodes,
                      const std::vector<vmBridge::NodeHealthInfo>& health);

// An array of objects with the record's field names and the last health
// check's (Reachable, CheckedAt, Error; null when never checked). The server
// key (which carries the watchdog's pre-shared key) only when asked for.
std::string NodeJson(const std::vector<vmBridge::NodeModel>& nodes,
                     const std::vector<vmBridge::NodeHealthInfo>& health, bool withServerKeys);

}  // namespace velmoraCli
