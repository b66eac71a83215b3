// How many times the user switched each node between public and private in
// this process. A refresh notes the count before it asks the watchdog; when
// the count moved meanwhile, the answer may predate the switch, and the
// refresh leaves the stored Public as the switch left it.
#pragma once

#include <cstdint>
#include <string_view>

namespace nodeOps {

using PermissionMark = uint64_t;

// Takes the record lock itself.
PermissionMark MarkPermission(std::string_view serverKey);
// The caller holds the record lock, across the switch's store writes.
void NotePermissionChange(std::string_view serverKey);
bool PermissionChangedSince(std::string_view serverKey, PermissionMark mark);

}  // namespace nodeOps
