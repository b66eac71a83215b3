// What an installer prints over SSH is outside input: the scanner that turns
// it into lines and picks out the server key must never crash, must hand out
// only clean lines (no line ends, control bytes or broken UTF-8), must give
// the same lines however the bytes arrive, and may only find a key that
// passes the server key check.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "sshInstall/outputScanner.h"
#include "vm2WatchdogPublic/vm2WatchdogPublic.h"

namespace {

using sshInstall::OutputScanner;

void CheckLine(const std::string& line) {
    // A cut line may grow threefold when each of its bytes becomes U+FFFD.
    if (line.size() > 3 * OutputScanner::kMaxLine) std::abort();
    for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7F) std::abort();
    }
    if (sshInstall::ShownLine(line) != line) std::abort();  // clean lines stay as they are
}

void CheckKey(const std::string& key, std::string_view input) {
    if (key.empty()) return;
    if (!key.starts_with("vmnm://?") || input.find(key) == std::string_view::npos) std::abort();
    auto checked = vm2WatchdogPublic::UnmarshalAndVerifyConfigS(key);
    if (!checked.Code.empty() || checked.Config.PskString.empty()) std::abort();
}

}  // namespace

// The first byte: the size of the pieces the output arrives in (1 to 256),
// its low bit also choosing the stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = size_t(data[0]) + 1;
    const auto stream = (data[0] & 1) ? OutputScanner::kStderr : OutputScanner::kStdout;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    OutputScanner whole;
    std::vector<std::string> wholeLines = whole.Feed(stream, text);
    for (std::string& line : whole.Finish())
        wholeLines.push_back(std::move(line));

    OutputScanner pieces;
    std::vector<std::string> pieceLines;
    for (size_t at = 0; at < text.size(); at += piece) {
        for (std::string& line : pieces.Feed(stream, text.substr(at, piece)))
            pieceLines.push_back(std::move(line));
    }
    for (std::string& line : pieces.Finish())
        pieceLines.push_back(std::move(line));

    if (wholeLines != pieceLines || whole.ServerKey() != pieces.ServerKey()) std::abort();
    for (const std::string& line : wholeLines)
        CheckLine(line);
    for (const std::string& line : whole.Tail())
        CheckLine(line);
    CheckKey(whole.ServerKey(), text);
    CheckKey(sshInstall::FindServerKey(text), text);
    return 0;
}
