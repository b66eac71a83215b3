// The import reader on arbitrary bytes: the sealed file's header, the whole
// open with the passphrase the seeds were sealed with, and the node records
// inside. Nothing may read out of bounds; a header that reads must describe
// exactly the bytes it came with, and content that decodes must encode and
// decode to the same nodes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "backup/backupContent.h"
#include "zumSealedFile/zumSealedFile.h"

namespace {

// The passphrase of the sealed seeds (fuzz/corpus/backupReader/sealed*).
constexpr std::string_view kSeedPassphrase = "fuzz passphrase";

void CheckContent(std::string_view content) {
    backup::DecodedContent decoded = backup::DecodeContent(content);
    if (!decoded.Err.empty()) {
        if (!decoded.Nodes.empty()) std::abort();
        return;
    }
    backup::DecodedContent again = backup::DecodeContent(backup::EncodeContent(decoded.Nodes));
    if (!again.Err.empty() || !(again.Nodes == decoded.Nodes)) std::abort();
}

void CheckSealedFile(std::string_view file) {
    zumSealedFile::HeaderRead read = zumSealedFile::ReadHeader(file);
    if (read.Result != zumSealedFile::Failure::None) return;
    const zumSealedFile::Header& h = read.Found;
    if (h.AuthenticatedBytes + h.ContentBytes + 16 != file.size()) std::abort();
    // The key derivation is the slow part: only the cheapest setting is
    // opened, which is the one the seeds use.
    if (h.Kdf.Log2N != zumSealedFile::kMinLog2N || uint64_t(h.Kdf.R) * h.Kdf.P > 8) return;
    zumSealedFile::Opened opened = zumSealedFile::Open(file, kSeedPassphrase);
    if (opened.Result == zumSealedFile::Failure::None) CheckContent(opened.Content);
}

}  // namespace

// An even first byte: the rest is a backup file; odd: the content inside one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        CheckSealedFile(rest);
    } else {
        CheckContent(rest);
    }
    return 0;
}
