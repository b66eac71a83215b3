// The messages of export and import that the user reads.
#pragma once

#include <string>
#include <string_view>

#include "zumSealedFile/zumSealedFile.h"

namespace backup {

inline constexpr std::string_view kPassphraseTooShort =
    "The passphrase needs at least 10 characters.";
inline constexpr std::string_view kNoNodesToExport = "There are no nodes to export.";

// Why a backup could not be opened, in one line.
std::string OpenFailureText(zumSealedFile::Failure failure, uint16_t version);

}  // namespace backup
