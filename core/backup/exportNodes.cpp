/*
 * Exports the stored nodes in a fixed order: check the passphrase, fetch the list, encode and seal
 * it in memory, then write the file. The path is not touched until sealing has succeeded, so an
 * earlier failure leaves a backup already there as it was.
 */
#include "backup/backup.h"
#include "backup/backupContent.h"
#include "backup/backupFile.h"
#include "backup/backupTexts.h"
#include "nodeOps/nodeOps.h"

namespace backup {

size_t CharacterCount(std::string_view text) {
    size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xc0) != 0x80) ++count;  // continuation bytes belong to the one before
    }
    return count;
}

ExportResult ExportNodes(const std::string& path, std::string passphrase,
                         const zumSealedFile::KdfParams& kdf) {
    // Set up before the first return, so that a refused passphrase is covered as well.
    zumSealedFile::WipeAtEnd wipePassphrase(passphrase);
    if (CharacterCount(passphrase) < kMinPassphraseChars) {
        return ExportResult{std::string(kPassphraseTooShort), 0};
    }

    const std::vector<store::NodeModel> nodes = nodeOps::GetNodeList();
    if (nodes.empty()) return ExportResult{std::string(kNoNodesToExport), 0};
    std::string content;
    zumSealedFile::WipeAtEnd wipeContent(content);
    std::string sealed;
    // The key derivation takes its time here, with no core lock held.
    if (zumErr::Err err = zumErr::PanicToError([&] {
            // Both variables live outside the lambda: the sealed bytes are needed after it, and
            // the wipe of the plain content also covers a failure halfway.
            content = EncodeContent(nodes);
            sealed = zumSealedFile::MustSeal(content, passphrase, kdf);
        })) {
        return ExportResult{"The backup could not be encrypted: " + err->Text(), 0};
    }
    if (std::string msg = WriteBackupFile(path, sealed); !msg.empty()) {
        return ExportResult{std::move(msg), 0};
    }
    return ExportResult{"", int64_t(nodes.size())};
}

}  // namespace backup
