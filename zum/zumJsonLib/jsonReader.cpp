/*
 * Reads JSON piece by piece from a Context: the input is readerData, readerPos is the next byte to
 * read, and writerData with writerPos collects unescaped text. Callers go through the text in
 * order, since a successful read leaves readerPos just behind what it took. Strings take one of
 * two ways: ReadJsonTmpString returns a piece of the input when there is nothing to unescape, and
 * otherwise ReadEscapedString builds the text in the write buffer. Failures are thrown as
 * zumErr::Error.
 */
#include <algorithm>
#include <string>

#include "utf8.h"
#include "zumJsonLib/zumJsonLib.h"

namespace zumJsonLib {

namespace {

constexpr std::string_view kStringOp = "[readJsonStringToWriter] ";
constexpr std::string_view kTag = "c77m5xn7zg";

[[noreturn]] void ThrowEof(const Context& ctx) {
    throw zumErr::Error("EOF " + std::string(ctx.readerData));
}

[[noreturn]] void ThrowStringError(const std::string& rest) {
    throw zumErr::Error(std::string(kStringOp) + rest);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The UTF-16 code unit spelled by four hexadecimal digits, -1 if they are not.
int32_t ParseCodeUnit(std::string_view digits) {
    int32_t unit = 0;
    for (char c : digits) {
        int v = HexValue(c);
        if (v < 0) return -1;
        // Each digit shifts the earlier ones up by four bits; four digits reach at most 0xFFFF, so
        // the sum cannot overflow.
        unit = unit * 16 + v;
    }
    return unit;
}

// Makes room for n more bytes: at least 64, then doubling.
void ReserveWriter(Context& ctx, size_t n) {
    size_t need = ctx.writerPos + n;
    if (need <= ctx.writerData.size()) return;
    // The buffer only grows. With 64 bytes there and 100 needed it becomes 128. Growing may move
    // the bytes, so earlier views into the buffer end here.
    size_t size = std::max<size_t>(ctx.writerData.size(), 64);
    while (size < need)
        size *= 2;
    ctx.writerData.resize(size);
}

void WriteBytes(Context& ctx, std::string_view bytes) {
    ReserveWriter(ctx, bytes.size());
    std::copy(bytes.begin(), bytes.end(), ctx.writerData.begin() + ptrdiff_t(ctx.writerPos));
    ctx.writerPos += bytes.size();
}

void WriteCodePoint(Context& ctx, uint32_t codePoint) {
    std::string utf8;
    internal::AppendUtf8(utf8, codePoint);
    WriteBytes(ctx, utf8);
}

// Reads the four digits of a "\u" escape whose "\u" ends before pos; returns
// the position after them.
size_t ReadUnicodeEscape(Context& ctx, size_t pos) {
    std::string_view data = ctx.readerData;
    if (data.size() - pos < 4) ThrowEof(ctx);
    std::string_view digits = data.substr(pos, 4);
    int32_t unit = ParseCodeUnit(digits);
    if (unit < 0) {
        ThrowStringError("1can not understand char \"" + std::string(digits) + "\" after \"\\u\"");
    }
    pos += 4;
    // Units outside the surrogate range are whole code points and need no partner.
    if (unit < 0xD800 || unit > 0xDFFF) {
        WriteCodePoint(ctx, uint32_t(unit));
        return pos;
    }
    // 0xDC00 to 0xDFFF is the second half of a pair and cannot come first.
    if (unit > 0xDBFF) ThrowStringError("invaild unicode point1 " + std::string(kTag));

    std::string_view next = data.substr(pos, std::min<size_t>(6, data.size() - pos));
    if (!next.starts_with("\\u")) {
        ThrowStringError("not another \"\\u\" after a two uft16 code [" + std::string(next) + "] " +
                         std::string(kTag));
    }
    if (next.size() < 6) ThrowEof(ctx);
    int32_t low = ParseCodeUnit(next.substr(2));
    if (low < 0) {
        ThrowStringError("2can not understand char \"" + std::string(next) + "\" after \"\\u\"");
    }
    if (low < 0xDC00 || low > 0xDFFF) {
        ThrowStringError("invaild unicode point1 " + std::string(kTag));
    }
    WriteCodePoint(ctx, 0x10000 + ((uint32_t(unit - 0xD800) << 10) | uint32_t(low - 0xDC00)));
    return pos + 6;
}

// Unescapes the string whose content starts at pos into the write buffer.
std::string_view ReadEscapedString(Context& ctx, size_t pos) {
    std::string_view data = ctx.readerData;
    // Drops the text of the previous escaped string. A view returned by an earlier call therefore
    // has to be used or copied before the next escaped string is read.
    ctx.writerPos = 0;
    while (true) {
        if (pos >= data.size()) ThrowEof(ctx);
        unsigned char c = data[pos];
        if (c == '"') {
            // readerPos moves only here, once the closing quote is found; the loop works on pos
            // until then.
            ctx.readerPos = pos + 1;
            return std::string_view(ctx.writerData.data(), ctx.writerPos);
        }
        if (c == '\\') {
            if (pos + 1 >= data.size()) ThrowEof(ctx);
            char escaped = data[pos + 1];
            pos += 2;
            switch (escaped) {
                case '"':
                // An escaped apostrophe is accepted although standard JSON has no such escape.
                case '\'':
                case '/':
                case '\\':
                    WriteBytes(ctx, std::string_view(&escaped, 1));
                    break;
                case 'b':
                    WriteBytes(ctx, "\b");
                    break;
                case 'f':
                    WriteBytes(ctx, "\f");
                    break;
                case 'n':
                    WriteBytes(ctx, "\n");
                    break;
                case 'r':
                    WriteBytes(ctx, "\r");
                    break;
                case 't':
                    WriteBytes(ctx, "\t");
                    break;
                case 'u':
                    pos = ReadUnicodeEscape(ctx, pos);
                    break;
                default:
                    ThrowStringError("can not understand char \"" + std::string(1, escaped) +
                                     "\" after \"\\\"");
            }
        } else if (c < 0x20) {
            ThrowStringError("invaild char2 [" + std::to_string(c) + "]");
        } else if (c >= 0x80) {
            // The sequence is checked as a whole and copied unchanged, so a character is never
            // split.
            size_t n = internal::ValidUtf8SequenceLength(data, pos);
            if (n == 0) {
                ThrowStringError(std::string(kTag) + " invalid utf8 code point2 [" +
                                 std::to_string(c) + "] pos [" + std::to_string(pos + 1) + "]");
            }
            WriteBytes(ctx, data.substr(pos, n));
            pos += n;
        } else {
            WriteBytes(ctx, data.substr(pos, 1));
            ++pos;
        }
    }
}

}  // namespace

void ReaderReadSpace(Context& ctx) {
    std::string_view data = ctx.readerData;
    while (ctx.readerPos < data.size()) {
        char c = data[ctx.readerPos];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
        ++ctx.readerPos;
    }
}

// The result points into the input or into the write buffer, so it is good only until the next
// string read or the end of the context. ReadJsonString makes a copy that lasts.
std::string_view ReadJsonTmpString(Context& ctx) {
    ReaderReadSpace(ctx);
    std::string_view data = ctx.readerData;
    if (ctx.readerPos >= data.size()) {
        ThrowStringError("need a \" but get EOF pos " + std::to_string(ctx.readerPos));
    }
    // Moves past the byte before checking it, so the positions in the messages below count from 1.
    size_t quoteAt = ctx.readerPos++;
    char first = data[quoteAt];
    if (first == 'n') {
        ThrowStringError("need a \" but get n pos " + std::to_string(ctx.readerPos) + " " +
                         std::string(kTag));
    }
    if (first != '"') {
        // Shows the offending byte and up to 14 before it: with quoteAt 20 the excerpt runs from 6
        // to 20.
        size_t from = quoteAt >= 14 ? quoteAt - 14 : 0;
        ThrowStringError(
            "need a \" but get " + std::string(1, first) + " pos " + std::to_string(ctx.readerPos) +
            ", content before 15 bytes:" + std::string(data.substr(from, quoteAt + 1 - from)));
    }

    // Strings without escapes are handed out from the input itself.
    size_t start = ctx.readerPos;
    for (size_t pos = start; pos < data.size();) {
        unsigned char c = data[pos];
        if (c == '"') {
            ctx.readerPos = pos + 1;
            return data.substr(start, pos - start);
        }
        // An escape means the text differs from the input, so the string is read again from start.
        // Input that ends without a closing quote also reaches that second read, which throws the
        // EOF error.
        if (c == '\\') break;
        if (c < 0x20) ThrowStringError("invaild char1 [" + std::to_string(c) + "]");
        if (c < 0x80) {
            ++pos;
            continue;
        }
        size_t n = internal::ValidUtf8SequenceLength(data, pos);
        if (n == 0) {
            ThrowStringError(std::string(kTag) + " invalid utf8 code point1 [" + std::to_string(c) +
                             "] pos [" + std::to_string(pos + 1) + "]");
        }
        pos += n;
    }
    return ReadEscapedString(ctx, start);
}

std::string ReadJsonString(Context& ctx) {
    return std::string(ReadJsonTmpString(ctx));
}

bool ReadJsonBool(Context& ctx) {
    ReaderReadSpace(ctx);
    // The min keeps substr from throwing its own exception when readerPos lies past the end.
    std::string_view rest = ctx.readerData.substr(std::min(ctx.readerPos, ctx.readerData.size()));
    if (rest.size() < 4) ThrowEof(ctx);
    std::string_view four = rest.substr(0, 4);
    if (four == "true") {
        ctx.readerPos += 4;
        return true;
    }
    // "false" is one byte longer than the four compared so far, so its last letter is checked
    // separately, after a length check.
    if (four == "fals") {
        if (rest.size() < 5) ThrowEof(ctx);
        if (rest[4] == 'e') {
            ctx.readerPos += 5;
            return false;
        }
    }
    if (four == "null") {
        throw zumErr::Error("[ReadJsonBool] fail [null] " + std::string(kTag));
    }
    throw zumErr::Error("[ReadJsonBool] fail [" + std::string(four) + "]");
}

// Moves past one value without decoding it, by tracking strings and bracket depth. The comma after
// the value is taken too, while the bracket that closes the enclosing map is left for the caller.
// With the input at [1,{"a":"]"}],"k":2} it stops before "k": the "]" inside the string is not
// counted.
void ReaderSkipMapValue(Context& ctx) {
    std::string_view data = ctx.readerData;
    bool inString = false;
    size_t backslashRun = 0;  // backslashes just before the current byte, in a string
    size_t depth = 0;
    while (ctx.readerPos < data.size()) {
        char c = data[ctx.readerPos];
        if (inString) {
            ++ctx.readerPos;
            if (c == '\\') {
                ++backslashRun;
                continue;
            }
            // A quote ends the string only after an even number of backslashes: \" is an escaped
            // quote, while in \\" the backslashes pair up and the quote closes.
            if (c == '"' && backslashRun % 2 == 0) inString = false;
            backslashRun = 0;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                backslashRun = 0;
                break;
            case '[':
            case '{':
                ++depth;
                break;
            case ']':
            case '}':
                // At depth 0 this bracket belongs to the enclosing map. Returning here also keeps
                // the unsigned depth from wrapping below zero.
                if (depth == 0) return;
                --depth;
                break;
            case ',':
                if (depth == 0) {
                    ++ctx.readerPos;
                    return;
                }
                break;
            default:
                break;
        }
        ++ctx.readerPos;
    }
    ThrowEof(ctx);
}

}  // namespace zumJsonLib
