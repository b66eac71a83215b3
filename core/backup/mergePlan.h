// How the nodes of a backup join the stored ones, decided apart from the
// store so that it can be read and tested on its own.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "store/nodeModel.h"

namespace backup {

// What the store holds when the merge is decided.
struct StoredNodes {
    std::set<std::string> Keys;   // every stored server key, decodable or not
    std::set<std::string> Names;  // the names of the records that decode
    bool AnySelected = false;
};

struct MergePlan {
    std::vector<store::NodeModel> ToAdd;  // with the names and selection they get
    int64_t Skipped = 0;
};

// In backup order: a node whose server key is stored, or came earlier in the
// backup, is skipped; a name in use (stored or given to an earlier node) gets
// " (2)", " (3)"... the first that is free; a selected node stays selected
// only when nothing else is, so at most one node is selected afterwards.
MergePlan PlanMerge(StoredNodes stored, std::vector<store::NodeModel> incoming);

}  // namespace backup
