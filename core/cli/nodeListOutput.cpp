#include "nodeListOutput.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "sharedTexts.h"

namespace velmoraCli {
namespace {

constexpr size_t kColumns = 6;
using Row = std::array<std::string, kColumns>;

// Characters rather than bytes, so that non-ASCII names keep the columns in line.
size_t Width(const std::string& text) {
    return std::count_if(text.begin(), text.end(),
                         [](unsigned char c) { return (c & 0xC0) != 0x80; });
}

}  // namespace

std::string NodeTable(const std::vector<vmBridge::NodeModel>& nodes) {
    if (nodes.empty()) return "No nodes yet. Add one with: velmora add <server-key-text>\n";
    std::vector<Row> rows{{"", "NAME", "ADDRESS", "STATUS", "PERMISSION", "LAST REFRESHED"}};
    for (const auto& node : nodes) {
        rows.push_back({node.IsSelected ? "*" : "", node.NodeName, node.NodeIp,
                        node.Active ? vmTexts::kActive : vmTexts::kInactive,
                        node.Public ? vmTexts::kPublic : vmTexts::kPrivate, node.UpdateTime});
    }
    std::array<size_t, kColumns> widths{};
    for (const Row& row : rows)
        for (size_t c = 0; c < kColumns; ++c)
            widths[c] = std::max(widths[c], Width(row[c]));
    std::string out;
    for (const Row& row : rows) {
        std::string line;
        for (size_t c = 0; c < kColumns; ++c) {
            line += row[c];
            if (c + 1 < kColumns) line += std::string(widths[c] - Width(row[c]) + 2, ' ');
        }
        out += line + "\n";
    }
    return out;
}

std::string NodeJson(const std::vector<vmBridge::NodeModel>& nodes, bool withServerKeys) {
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
        list.push_back(std::move(item));
    }
    // Bytes that are not UTF-8 become U+FFFD instead of failing the output.
    return list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace velmoraCli
