/*
 * Turns node records and their stored health entries into text, as an aligned table or as indented
 * JSON. Both forms walk the node list in its given order and look up each node's health entry
 * through FindHealth, so a node without an entry still appears, marked as unchecked. The table
 * form only collects cells and leaves all spacing to AlignedTable, which works on plain strings
 * and knows nothing of nodes. Nothing is printed or stored here.
 */
#include "nodeListOutput.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "nodeLookup.h"
#include "sharedTexts.h"

namespace velmoraCli {
namespace {

// Characters rather than bytes, so that non-ASCII names keep the columns in line.
size_t Width(const std::string& text) {
    // In UTF-8 the bytes after the first of a character have the form 10xxxxxx, so counting the
    // others counts characters: "é" is two bytes, C3 A9, and gives 1.
    return std::count_if(text.begin(), text.end(),
                         [](unsigned char c) { return (c & 0xC0) != 0x80; });
}

}  // namespace

std::string AlignedTable(const std::vector<std::vector<std::string>>& rows) {
    // Two passes: the widths must be known over every row before the first line can be padded.
    std::vector<size_t> widths;
    for (const auto& row : rows) {
        // Rows may differ in length; a longer one adds columns that start at width 0.
        if (widths.size() < row.size()) widths.resize(row.size());
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], Width(row[c]));
    }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            // The subtraction cannot wrap below zero, because the width was taken over these same
            // cells. With a column width of 7, the cell "ab" gets 7 - 2 + 2 = 7 blanks.
            if (c + 1 < row.size()) line += std::string(widths[c] - Width(row[c]) + 2, ' ');
        }
        // A last cell that is empty leaves no blanks behind.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    return out;
}

std::string HealthText(const vmBridge::NodeHealthInfo* health) {
    // Tested before Reachable, so the flag of an entry that was never checked is not shown as an
    // outcome.
    if (!health || !health->Checked) return "not checked";
    return health->Reachable ? "reachable" : "unreachable";
}

const vmBridge::NodeHealthInfo* FindHealth(const std::vector<vmBridge::NodeHealthInfo>& list,
                                           const std::string& managerKey) {
    // The first match wins. The result points into the caller's list, so it is valid only while
    // that vector lives and is not changed.
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const auto& h) { return h.ManagerKey == managerKey; });
    return found == list.end() ? nullptr : &*found;
}

std::string NodeTable(const std::vector<vmBridge::NodeModel>& nodes,
                      const std::vector<vmBridge::NodeHealthInfo>& health) {
    if (nodes.empty()) return "No nodes yet. Add one with: velmora add <server-key-text>\n";
    // The cells pushed below must keep this order; the empty heading stands over the "*" column.
    std::vector<std::vector<std::string>> rows{{"", "NAME", "ADDRESS", "STATUS", "PERMISSION",
                                                "LAST REFRESHED", "HEALTH", "LAST CHECKED"}};
    for (const auto& node : nodes) {
        const vmBridge::NodeHealthInfo* h = FindHealth(health, node.ManagerKey);
        rows.push_back({node.IsSelected ? "*" : "", node.NodeName, node.NodeIp,
                        node.Active ? vmTexts::kActive : vmTexts::kInactive,
                        node.Public ? vmTexts::kPublic : vmTexts::kPrivate, node.UpdateTime,
                        HealthText(h), h && h->Checked ? h->CheckedAt : ""});
    }
    return AlignedTable(rows);
}

std::string NodeJson(const std::vector<vmBridge::NodeModel>& nodes,
                     const std::vector<vmBridge::NodeHealthInfo>& health, bool withServerKeys) {
    // Made an array explicitly, so that no nodes give [] and not null. The ordered type keeps the
    // fields in the order they are set.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& node : nodes) {
        nlohmann::ordered_json item;
        if (withServerKeys) item["ManagerKey"] = node.ManagerKey;
        item["NodeKey"] = node.NodeKey;
        item["NodeName"] = node.NodeName;
        item["NodeIp"] = node.NodeIp;
        item["Public"] = node.Public;
        item["Active"] = node.Active;
        item["UpdateTime"] = node.UpdateTime;
        item["CreateTime"] = node.CreateTime;
        item["IsSelected"] = node.IsSelected;
        const vmBridge::NodeHealthInfo* h = FindHealth(health, node.ManagerKey);
        const bool checked = h && h->Checked;
        // Wrapping the value gives both branches one type, and nullptr becomes JSON null. A script
        // can thus tell "not checked" from false.
        item["Reachable"] = checked ? nlohmann::ordered_json(h->Reachable) : nullptr;
        item["CheckedAt"] = checked ? nlohmann::ordered_json(h->CheckedAt) : nullptr;
        item["Error"] = checked ? nlohmann::ordered_json(ShownText(h->Error)) : nullptr;
        list.push_back(std::move(item));
    }
    // Bytes that are not UTF-8 become U+FFFD instead of failing the output.
    return list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace velmoraCli
