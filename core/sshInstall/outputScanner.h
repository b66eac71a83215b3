// The installer's output as the user reads it: bytes from the remote
// program's two streams turned into lines, and the server key text picked out
// of them.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace sshInstall {

// Every "vmnm://?..." in the text that passes the server key check and carries
// a key string; the last one, or empty. Other bytes around it (colours,
// quotes, a label before it) do not matter.
std::string FindServerKey(std::string_view text);

// One line as a terminal shows it: after a carriage return the line starts
// over, escape sequences and other control bytes are dropped (a tab stays),
// and bytes that are not UTF-8 become U+FFFD.
std::string ShownLine(std::string_view raw);

class OutputScanner {
  public:
    enum Stream { kStdout = 0, kStderr = 1 };
    // A line longer than this is handed out in pieces of this size.
    static constexpr size_t kMaxLine = 16 * 1024;
    // How many of the last lines are kept for the failure message.
    static constexpr size_t kTailLines = 10;

    // The lines the bytes complete, as shown lines.
    std::vector<std::string> Feed(Stream stream, std::string_view bytes);
    // What is left without a line end, at the end of the output.
    std::vector<std::string> Finish();

    // The last server key found in any complete line, or empty.
    const std::string& ServerKey() const { return serverKey_; }
    // The last non-empty shown lines, oldest first.
    std::vector<std::string> Tail() const { return {tail_.begin(), tail_.end()}; }

  private:
    std::string TakeLine(std::string_view raw);

    std::string partial_[2];  // per stream: bytes after its last line end
    std::string serverKey_;
    std::deque<std::string> tail_;
};

}  // namespace sshInstall
