// Entries of the node backups, additions beside the table of 33.
#include <string.h>

#include "backup/backup.h"
#include "exports/exportCall.h"
#include "exports/velmoraCoreExports.h"
#include "zumRspLib/zumRspLib.h"
#include "zumSealedFile/zumSealedFile.h"

using velmoraExports::Serve;
using zumRspLib::Reader;
using zumRspLib::Writer;

namespace {

// Owns copies of both arguments, so they remain usable after the block they came from is zeroed.
struct BackupArgs {
    std::string Path;
    std::string Passphrase;
};

// The passphrase does not stay in the block: the result overwrites only its
// own bytes, and the caller frees the rest unread.
BackupArgs ReadBackupArgs(Reader& r, uint8_t* block, int64_t size) {
    // Both strings have to be read before the block is zeroed, since the Reader takes them from
    // it. The order, path and then passphrase, is the same for export and import.
    BackupArgs args;
    args.Path = r.ReadStringUTF8();
    args.Passphrase = r.ReadStringUTF8();
    if (block != nullptr && size > 0) ::explicit_bzero(block, size_t(size));
    return args;
}

}  // namespace

void ExportNodes(uint8_t** data, int64_t* size) {
    Serve(
        "ExportNodes", data, size,
        [&](Reader& r) {
            // The lambda captures data and size because the block itself is needed here, beyond
            // what the Reader offers. At this point they still describe the caller's arguments.
            BackupArgs args = ReadBackupArgs(r, *data, *size);
            // Declared ahead of the backup call, so its destructor runs however that call ends, by
            // return or by exception.
            zumSealedFile::WipeAtEnd wipe(args.Passphrase);
            backup::ExportResult done = backup::ExportNodes(args.Path, args.Passphrase);
            return rsp::ExportNodesInfo{.Msg = std::move(done.Msg), .Exported = done.Exported};
        },
        [](Writer& w, const rsp::ExportNodesInfo& info) { rsp::WriteRecord(w, info); });
}

void ImportNodes(uint8_t** data, int64_t* size) {
    Serve(
        "ImportNodes", data, size,
        [&](Reader& r) {
            // Same sequence as in ExportNodes: read and zero the block, set up the wipe, then do
            // the work.
            BackupArgs args = ReadBackupArgs(r, *data, *size);
            zumSealedFile::WipeAtEnd wipe(args.Passphrase);
            backup::ImportResult done = backup::ImportNodes(args.Path, args.Passphrase);
            return rsp::ImportNodesInfo{
                .Msg = std::move(done.Msg), .Added = done.Added, .Skipped = done.Skipped};
        },
        [](Writer& w, const rsp::ImportNodesInfo& info) { rsp::WriteRecord(w, info); });
}
