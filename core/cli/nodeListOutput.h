// The node list as a table for people or as JSON for scripts.
#pragma once

#include <string>
#include <vector>

#include "VelmoraBridge.h"

namespace velmoraCli {

// One row per node: a "*" for the selected one, name, address, status,
// permission and the last refresh. No keys: they are secrets.
std::string NodeTable(const std::vector<vmBridge::NodeModel>& nodes);

// An array of objects with the record's field names. The server key (which
// carries the watchdog's pre-shared key) only when asked for.
std::string NodeJson(const std::vector<vmBridge::NodeModel>& nodes, bool withServerKeys);

}  // namespace velmoraCli
