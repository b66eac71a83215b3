// Window-side calls of the node backups, additions beside the table's calls.
// Both run the passphrase's key derivation (about half a second) and read or
// write a file: background only.
#pragma once

#include <string>

#include "BridgeRecords.h"

namespace vmBridge {

using rsp::ExportNodesInfo;
using rsp::ImportNodesInfo;

ExportNodesInfo ExportNodes(const std::string& path, const std::string& passphrase);
ImportNodesInfo ImportNodes(const std::string& path, const std::string& passphrase);

}  // namespace vmBridge
