/*
 * Pairs each stored node with its last health outcome, and keeps the user's health check minutes
 * as decimal text among the store's user defaults.
 */
#include <charconv>

#include "health/health.h"
#include "store/store.h"

namespace health {
namespace {

constexpr std::string_view kUserHealthCheckMinutes = "UserHealthCheckMinutes";

}  // namespace

std::vector<NodeHealthEntry> GetNodeHealthList() {
    // Under the record lock: a node and its entry are read as one.
    auto lock = store::LockNodeRecords();
    const std::vector<store::NodeModel> nodes = store::SdbGetNodeList();
    auto stored = store::SdbGetNodeHealthMap();
    std::vector<NodeHealthEntry> list;
    list.reserve(nodes.size());
    for (const store::NodeModel& node : nodes) {
        NodeHealthEntry entry;
        entry.ManagerKey = node.ManagerKey;
        // A node with no stored outcome is still listed, with its entry left at the defaults.
        if (auto found = stored.find(node.ManagerKey); found != stored.end()) {
            entry.Checked = true;
            entry.Health = std::move(found->second);
        }
        list.push_back(std::move(entry));
    }
    return list;
}

int64_t GetHealthCheckMinutes() {
    const std::string text = store::ServerGetUserDefault(kUserHealthCheckMinutes).Value;
    int64_t minutes = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), minutes);
    // The whole text must be one number: "15m" parses as 15 but stops before the end, so it gives
    // the default, as do "-5" and an overflow; "0" is kept.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || minutes < 0) {
        return kDefaultHealthCheckMinutes;
    }
    return minutes;
}

std::string SetHealthCheckMinutes(int64_t minutes) {
    // A negative value, if stored, would be read back as the default.
    if (minutes < 0) return "[SetHealthCheckMinutes] the minutes must be 0 or more";
    return store::ServerSetUserDefault(kUserHealthCheckMinutes, std::to_string(minutes));
}

}  // namespace health
