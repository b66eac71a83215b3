// The preferences file on disk: a JSON object of text values, owner-only, replaced atomically.
#pragma once

#include <map>
#include <string>

#include "zumErr/zumErr.h"

namespace zumKvdb::detail {

using TextMap = std::map<std::string, std::string>;

// A missing file is an empty map; a damaged or unreadable one is an error.
zumErr::Err ReadPreferencesFile(const std::string& path, TextMap& values);
// Writes a temporary file beside path (mode 0600), syncs it and renames it over path, so a
// reader sees the old file or the new one, never a part. Missing folders are made 0700.
// Temporaries older than a minute, left by writers that were killed, are removed.
zumErr::Err WritePreferencesFile(const std::string& path, const TextMap& values);

}  // namespace zumKvdb::detail
