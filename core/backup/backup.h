// Encrypted backups of the node store, so that nodes can move to another
// computer or survive the loss of this one. A backup holds every node record
// (server key, connection key, name, permission, selection, times) sealed
// under a passphrase the user chooses (zumSealedFile), in one owner-only file.
// Import merges a backup into the store in one transaction: all of it or none.
#pragma once

#include <cstdint>
#include <string>

#include "zumSealedFile/zumSealedFile.h"

namespace backup {

// Msg is shown to the user as it is; empty means success.
struct ExportResult {
    std::string Msg;
    int64_t Exported = 0;
};

struct ImportResult {
    std::string Msg;
    int64_t Added = 0;
    int64_t Skipped = 0;  // their server key was stored already
};

// A passphrase shorter than this, in characters, is refused on export.
inline constexpr size_t kMinPassphraseChars = 10;
// A larger file is refused before it is read: a thousand nodes take well under 1 MiB.
inline constexpr uint64_t kMaxBackupBytes = uint64_t(64) << 20;

// Writes every stored node into a new file at path (replacing one that is
// there), readable by its owner only. The passphrase is wiped before the call
// returns. kdf is for tests and benchmarks; the default is the product's cost.
ExportResult ExportNodes(const std::string& path, std::string passphrase,
                         const zumSealedFile::KdfParams& kdf = zumSealedFile::kDefaultKdf);

// Adds the nodes of the backup at path that are not stored yet: a node whose
// server key is stored is skipped, a name in use becomes the next free
// "name (2)", "name (3)"..., and a node selected in the backup stays selected
// only when no stored node is. Any failure leaves the store as it was. The
// passphrase is wiped before the call returns.
ImportResult ImportNodes(const std::string& path, std::string passphrase);

// The number of characters (Unicode code points) of a UTF-8 text.
size_t CharacterCount(std::string_view text);

}  // namespace backup
