/*
 * Turns the remote program's raw bytes into lines for display and picks out the server key on the
 * way. Feed collects bytes until a line ends or reaches kMaxLine, TakeLine searches the raw line
 * for a key and then cleans it, and Finish hands out what has no line end. Unfinished lines are
 * kept apart by stream, while the found key and the tail are shared by both.
 */
#include "sshInstall/outputScanner.h"

#include "vm2WatchdogPublic/vm2WatchdogPublic.h"

namespace sshInstall {
namespace {

constexpr std::string_view kKeyStart = "vmnm://?";

// The bytes a server key text is made of after "vmnm://?": the unreserved
// bytes, "%" escapes and the pair separators.
bool IsKeyByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '%' || c == '=' || c == '&';
}

// Length of the UTF-8 sequence at the start of `s`, or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view s) {
    // The caller must pass at least one byte.
    const auto b0 = static_cast<unsigned char>(s[0]);
    size_t length = 0;
    unsigned min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < length) return 0;
    // The mask keeps the payload bits of the first byte. For E2 82 AC the length is 3 and the mask
    // 0x0F, so code goes 0x2, 0x82, 0x20AC, which is above min and gives 3.
    unsigned code = b0 & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return 0;
        code = (code << 6) | (b & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // A code below min was written with more bytes than it needs: E0 80 80 decodes to 0, under
    // 0x800, and is rejected.
    return code < min || code > 0x10FFFF || surrogate ? 0 : length;
}

// Skips the escape sequence starting at s[0] == ESC: CSI ("ESC [" up to a
// final byte), OSC ("ESC ]" up to BEL or ESC \), or ESC and one byte.
size_t EscapeLength(std::string_view s) {
    if (s.size() < 2) return s.size();
    if (s[1] == '[') {
        size_t i = 2;
        while (i < s.size() && !(s[i] >= 0x40 && s[i] <= 0x7E))
            ++i;
        // For "ESC[31m" the digits are below 0x40 and "m" at index 4 ends the sequence, so 5 bytes
        // go. One that is cut off takes the rest of the line.
        return std::min(i + 1, s.size());
    }
    if (s[1] == ']') {
        for (size_t i = 2; i < s.size(); ++i) {
            if (s[i] == '\a') return i + 1;
            if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '\\') return i + 2;
        }
        return s.size();
    }
    return 2;
}

}  // namespace

std::string FindServerKey(std::string_view text) {
    std::string found;
    for (size_t at = text.find(kKeyStart); at != std::string_view::npos;
         at = text.find(kKeyStart, at + 1)) {
        size_t end = at + kKeyStart.size();
        while (end < text.size() && IsKeyByte(text[end]))
            ++end;
        const std::string_view candidate = text.substr(at, end - at);
        vm2WatchdogPublic::VerifyConfigResult checked =
            vm2WatchdogPublic::UnmarshalAndVerifyConfigS(candidate);
        // A key text without a key string cannot reach the watchdog.
        if (checked.Code.empty() && !checked.Config.PskString.empty()) found = candidate;
    }
    return found;
}

std::string ShownLine(std::string_view raw) {
    // After the last carriage return, as a progress meter leaves the line.
    while (!raw.empty() && raw.back() == '\r')
        raw.remove_suffix(1);
    // "10%\r50%\r" has lost its last "\r" by now and is cut to "50%".
    if (size_t cr = raw.rfind('\r'); cr != std::string_view::npos) raw.remove_prefix(cr + 1);
    std::string shown;
    shown.reserve(raw.size());
    while (!raw.empty()) {
        const auto c = static_cast<unsigned char>(raw[0]);
        // Control bytes that match no branch below are skipped one at a time by this default.
        size_t used = 1;
        if (c == '\x1b') {
            used = EscapeLength(raw);
        } else if (c == '\t' || (c >= 0x20 && c < 0x7F)) {
            shown += static_cast<char>(c);
        } else if (c >= 0x80) {
            used = Utf8SequenceLength(raw);
            if (used == 0) {
                shown += "\xEF\xBF\xBD";
                used = 1;
            } else {
                shown.append(raw.substr(0, used));
            }
        }
        raw.remove_prefix(used);
    }
    return shown;
}

std::string OutputScanner::TakeLine(std::string_view raw) {
    // The raw bytes are searched, so a key that a carriage return hides from the shown line is
    // still found. A line without a key leaves the earlier one in place.
    if (std::string key = FindServerKey(raw); !key.empty()) serverKey_ = std::move(key);
    std::string shown = ShownLine(raw);
    if (shown.find_first_not_of(" \t") != std::string::npos) {
        tail_.push_back(shown);
        if (tail_.size() > kTailLines) tail_.pop_front();
    }
    return shown;
}

std::vector<std::string> OutputScanner::Feed(Stream stream, std::string_view bytes) {
    std::vector<std::string> lines;
    std::string& partial = partial_[stream];
    while (!bytes.empty()) {
        // Never 0, because a partial that reaches kMaxLine is handed out and cleared in the same
        // pass. A line of 20000 bytes comes out as 16384 and then 3616.
        const size_t room = kMaxLine - partial.size();
        const size_t newline = bytes.substr(0, room).find('\n');
        if (newline == std::string_view::npos) {
            const size_t taken = std::min(room, bytes.size());
            partial.append(bytes.substr(0, taken));
            bytes.remove_prefix(taken);
            // Still short of the limit means all bytes were taken, so the rest of the line has to
            // come with a later call.
            if (partial.size() < kMaxLine) break;
        } else {
            partial.append(bytes.substr(0, newline));
            bytes.remove_prefix(newline + 1);
        }
        lines.push_back(TakeLine(partial));
        partial.clear();
    }
    return lines;
}

std::vector<std::string> OutputScanner::Finish() {
    std::vector<std::string> lines;
    // Standard output goes first, then standard error. Clearing each one makes a second call
    // return nothing.
    for (std::string& partial : partial_) {
        if (partial.empty()) continue;
        lines.push_back(TakeLine(partial));
        partial.clear();
    }
    return lines;
}

}  // namespace sshInstall
