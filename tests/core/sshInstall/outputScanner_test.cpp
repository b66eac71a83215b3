// The installer's output as lines, and the server key picked out of them.
#include "sshInstall/outputScanner.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;
using sshInstall::FindServerKey;
using sshInstall::OutputScanner;
using sshInstall::ShownLine;

const std::string kKey = "vmnm://?ip=203.0.113.7&k=Qm7tLp2Wx9Rb-Kd4Nf_Hs8Jc3Vg6Zy5Te1Ua0Ok2Piw";

// The text is searched for candidates, and each must pass the check for an address and a key
// string. A later candidate that fails doesn't hide an earlier one that passed.
TEST(FindServerKey, FindsACheckedKeyWhateverSurroundsIt) {
    const struct {
        std::string text;
        std::string key;
    } cases[] = {
        {kKey, kKey},
        {"Your server key: " + kKey, kKey},
        {"\x1b[32m" + kKey + "\x1b[0m", kKey},  // coloured
        {"\"" + kKey + "\"", kKey},
        {kKey + " (keep it secret)", kKey},
        {"vmnm://?k=abc&ip=%3A%3A1&x=1", "vmnm://?k=abc&ip=%3A%3A1&x=1"},  // IPv6, any order
        {"old vmnm://?ip=10.0.0.1&k=a new " + kKey, kKey},                 // the last one counts
        {kKey + " then vmnm://?ip=bad&k=x", kKey},  // a failing one is skipped
        // Not keys: no key string, a host name, a malformed pair list, another scheme.
        {"vmnm://?ip=203.0.113.7", ""},
        {"vmnm://?ip=203.0.113.7&k=", ""},
        {"vmnm://?ip=example.com&k=abc", ""},
        {"vmnm://?ip=203.0.113.7&&k=abc", ""},
        {"vmnm://?ip=203.0.113.7&k=a=b", ""},
        {"VMNM://?ip=203.0.113.7&k=abc", ""},
        {"vmnm://?", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindServerKey(c.text), c.key) << c.text;
}

// A carriage return restarts the line, but one at the very end erases nothing: "windows line\r"
// keeps its text while the meter keeps only "100%". Each byte that isn't valid UTF-8 becomes one
// U+FFFD, so the cut two-byte sequence gives two. An unfinished escape sequence shows nothing.
TEST(ShownLine, ShowsWhatATerminalWouldLeaveOnTheLine) {
    const struct {
        // Holds a std::string because one case contains a nul; without the s suffix that literal
        // would end at the \0.
        std::string raw;
        std::string shown;
    } cases[] = {
        {"plain text", "plain text"},
        {"windows line\r", "windows line"},
        {"  0%\r 50%\r100%", "100%"},               // a progress meter
        {"\x1b[1;31mred\x1b[0m text", "red text"},  // colours
        {"\x1b]0;title\aafter", "after"},           // a window title
        {"tab\tstays", "tab\tstays"},
        {"bell\a and nul\0 gone"s, "bell and nul gone"},
        {"installation \xE2\x88\x9A", "installation \xE2\x88\x9A"},
        {"bad \xff byte", "bad \xEF\xBF\xBD byte"},
        {"cut \xE2\x88", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\x1b[", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownLine(c.raw), c.shown) << c.raw;
}

TEST(OutputScanner, JoinsLinesAcrossPiecesPerStream) {
    OutputScanner scanner;
    EXPECT_TRUE(scanner.Feed(OutputScanner::kStdout, "fir").empty());
    // Each stream keeps its own unfinished rest, so "err" doesn't run into the "fir" still waiting
    // on stdout.
    EXPECT_EQ(scanner.Feed(OutputScanner::kStderr, "warn: x\nerr"),
              std::vector<std::string>{"warn: x"});
    // "st" completes "first", the empty line is handed out as well, and "thi" waits for its end.
    EXPECT_EQ(scanner.Feed(OutputScanner::kStdout, "st\nsecond\n\nthi"),
              (std::vector<std::string>{"first", "second", ""}));
    // The key arrives in pieces, and only counts once its line is complete.
    EXPECT_TRUE(scanner.Feed(OutputScanner::kStdout, "rd\n" + kKey.substr(0, 20)).size() == 1);
    EXPECT_EQ(scanner.ServerKey(), "");
    scanner.Feed(OutputScanner::kStdout, kKey.substr(20));
    // All of the key's characters are there, but its line has no end yet, so more could still
    // follow.
    EXPECT_EQ(scanner.ServerKey(), "");
    // Finish hands out the unfinished lines, stdout before stderr, even though "err" arrived
    // earlier.
    EXPECT_EQ(scanner.Finish(), (std::vector<std::string>{kKey, "err"}));
    EXPECT_EQ(scanner.ServerKey(), kKey);
    EXPECT_TRUE(scanner.Finish().empty());
    // The tail follows the order in which lines were completed, across both streams, and leaves
    // out the empty line.
    EXPECT_EQ(scanner.Tail(),
              (std::vector<std::string>{"warn: x", "first", "second", "third", kKey, "err"}));
}

TEST(OutputScanner, KeepsTheLastLinesThatSaySomething) {
    OutputScanner scanner;
    for (int i = 1; i <= 30; ++i)
        scanner.Feed(OutputScanner::kStdout, "line " + std::to_string(i) + "\n  \n");
    std::vector<std::string> tail = scanner.Tail();
    ASSERT_EQ(tail.size(), OutputScanner::kTailLines);
    EXPECT_EQ(tail.front(), "line 21");
    EXPECT_EQ(tail.back(), "line 30");
}

TEST(OutputScanner, CutsALineWithoutEndIntoBoundedPieces) {
    OutputScanner scanner;
    // Two full pieces and five characters over: the pieces are handed out by Feed, the rest only
    // by Finish.
    const std::string endless(OutputScanner::kMaxLine * 2 + 5, 'x');
    std::vector<std::string> lines = scanner.Feed(OutputScanner::kStdout, endless);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), OutputScanner::kMaxLine);
    EXPECT_EQ(scanner.Finish(), std::vector<std::string>{"xxxxx"});
    // Byte by byte gives the same lines.
    OutputScanner slow;
    size_t pieces = 0;
    for (char c : endless)
        pieces += slow.Feed(OutputScanner::kStdout, std::string(1, c)).size();
    // The last five characters don't count here, as slow is never finished.
    EXPECT_EQ(pieces, 2u);
}

}  // namespace
