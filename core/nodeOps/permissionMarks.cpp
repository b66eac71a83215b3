#include "nodeOps/permissionMarks.h"

#include <map>
#include <string>

#include "store/store.h"

namespace nodeOps {
namespace {

// Guarded by the record lock (store::LockNodeRecords). One entry per node
// ever switched in this process: a handful of small counters. Never
// destroyed: a background refresh may still end while the process does.
std::map<std::string, PermissionMark, std::less<>>& Marks() {
    static auto* marks = new std::map<std::string, PermissionMark, std::less<>>;
    return *marks;
}

PermissionMark CurrentLocked(std::string_view serverKey) {
    auto found = Marks().find(serverKey);
    return found == Marks().end() ? 0 : found->second;
}

}  // namespace

PermissionMark MarkPermission(std::string_view serverKey) {
    auto lock = store::LockNodeRecords();
    return CurrentLocked(serverKey);
}

void NotePermissionChange(std::string_view serverKey) {
    auto lock = store::LockNodeRecords();
    auto found = Marks().find(serverKey);
    if (found == Marks().end()) {
        Marks().emplace(std::string(serverKey), 1);
    } else {
        ++found->second;
    }
}

bool PermissionChangedSince(std::string_view serverKey, PermissionMark mark) {
    auto lock = store::LockNodeRecords();
    return CurrentLocked(serverKey) != mark;
}

}  // namespace nodeOps
