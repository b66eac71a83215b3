// The node store: NodeModel records under their server key text, and the
// user settings, in the node database. Error results are texts, empty on
// success; storage failures without a result channel end the process through
// the disk-storage alert. This is the store's public header; the rest of the
// core includes only this one.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "store/coreLocks.h"
#include "store/nodeHealth.h"
#include "store/nodeModel.h"
#include "zumSqlite3/zumSqlite3.h"

namespace store {

// Opens the database on the first call only; a call made while another thread
// opens it waits for that. A failure shows the disk-storage alert with the open
// error's text, which ends the process.
void InitServerDb();

// The window layer registers a handler that shows the disk-storage alert's
// message modally and returns once the user has closed it; nullptr unregisters.
// It may wait for the window's main thread, so the core never calls it while
// it holds a core lock (coreLocks.h).
void SetDiskAlertHandler(void (*handler)(const char* message));

// The time text of now, as node records keep it.
std::string GetNowTimeText();

struct SdbNodeResp {
    NodeModel Node;  // all empty when Err is set
    std::string Err;
};

// A missing record is an error, as is a stored value that does not decode.
SdbNodeResp SdbGetNodeByKey(std::string_view managerKey);
// Every record, by key bytes descending. Records that do not decode are
// skipped (and logged without their content).
std::vector<NodeModel> SdbGetNodeList();
// SdbGetNodeList without building the list: hands each node, in the same
// order, to `each`, decoded into one record reused for every node (valid only
// during the call). `each` runs while the database is held: it must not log,
// touch the store or throw (a throw counts as a failed scan). False when the
// scan failed (the alert is shown, as SdbGetNodeList shows it): drop what
// `each` received, the list is empty.
bool SdbScanNodeList(const std::function<void(const NodeModel&)>& each);
// An empty name becomes the next default name. Gives the write's error text.
std::string SdbSetServer(NodeModel node);
// SdbSetServer for many records in one write (one commit, where each
// SdbSetServer is one): for callers that change many records under one hold
// of the record lock.
std::string SdbSetServers(std::vector<NodeModel> nodes);
// A key that is not stored is no error. The node's health entry goes with it.
void SdbDeleteNode(std::string_view managerKey);

// Single-field updates: read the record, change one field, write it back.
// A missing record does nothing; the write's error is ignored.
void SdbUpdateTime(std::string_view managerKey, const std::string& timeText);
void SdbUpdateStatus(std::string_view managerKey, bool active);
void SdbUpdateConnetKey(std::string_view managerKey, const std::string& nodeKey);
void SdbUpdatePublicStatus(std::string_view managerKey, bool isPublic);

// The record lock, first in the core's lock order (coreLocks.h). Held across
// every read-change-write of whole records (the updates above take it
// themselves), so that two such sequences never undo each other's field.
// Recursive: a sequence may call another one.
using RecordLock = CoreLock<std::recursive_mutex>;
RecordLock LockNodeRecords();

// The outcomes of checks (k1NodeHealth), by server key text, in one write.
// Written under the record lock and only for nodes still stored, so a node
// removed during its check does not come back; the write's error is ignored,
// as for the single-field updates.
void SdbSetNodeHealths(const std::vector<std::pair<std::string, NodeHealth>>& entries);
// Every stored outcome by server key text. Entries that do not decode are
// left out (the node counts as not checked); a read failure shows the
// disk-storage alert, as SdbGetNodeList does.
std::map<std::string, NodeHealth, std::less<>> SdbGetNodeHealthMap();

// "Provider node " + the counter UserServerIndex, which then grows by one.
std::string SdbGetDefaultServerName();

// Settings in k1UserDefault; a stored empty value counts as absent. Failures
// show the disk-storage alert.
zumSqlite3::GetResp ServerGetUserDefault(std::string_view key);
std::string ServerSetUserDefault(std::string_view key, std::string_view value);
// The same read without the alert, for a caller that gives a failed read a
// meaning of its own.
zumSqlite3::GetResp ServerReadUserDefault(std::string_view key);

// Changes whenever a write lands in the node database, made by this process
// or by another one (the command-line client, a second copy of the window), so
// that a reader can tell when to read again. Only compared, never parsed.
std::string NodeStoreVersion();

}  // namespace store
