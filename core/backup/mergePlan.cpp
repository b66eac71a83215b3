/*
 * Decides which nodes of a backup are added, and under what name and selection, updating its own
 * copy of the stored state after each node so that later ones see earlier ones.
 */
#include "backup/mergePlan.h"

namespace backup {
namespace {

// With "Home" and "Home (2)" in use, "Home" becomes "Home (3)". The set is finite, so the search
// ends.
std::string FreeName(const std::string& name, const std::set<std::string>& used) {
    if (!used.contains(name)) return name;
    for (uint64_t n = 2;; ++n) {
        std::string candidate = name + " (" + std::to_string(n) + ")";
        if (!used.contains(candidate)) return candidate;
    }
}

}  // namespace

MergePlan PlanMerge(StoredNodes stored, std::vector<store::NodeModel> incoming) {
    MergePlan plan;
    for (store::NodeModel& node : incoming) {
        if (!stored.Keys.insert(node.ManagerKey).second) {
            ++plan.Skipped;
            continue;
        }
        node.NodeName = FreeName(node.NodeName, stored.Names);
        stored.Names.insert(node.NodeName);
        if (node.IsSelected) {
            // Must be read before the next line sets the flag, or no incoming node could stay
            // selected.
            node.IsSelected = !stored.AnySelected;
            stored.AnySelected = true;
        }
        plan.ToAdd.push_back(std::move(node));
    }
    return plan;
}

}  // namespace backup
