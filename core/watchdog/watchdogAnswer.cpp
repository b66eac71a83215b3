#include "watchdog/watchdogAnswer.h"

#include <functional>
#include <optional>

#include "zumJsonLib/zumJsonLib.h"

namespace watchdog {
namespace {

[[noreturn]] void ThrowEof(const zumJsonLib::Context& ctx) {
    throw zumErr::Error("EOF " + std::string(ctx.readerData));
}

bool AtEnd(const zumJsonLib::Context& ctx) {
    return ctx.readerPos >= ctx.readerData.size();
}

// The caller must have ruled out AtEnd, or the index lies outside the text.
char Peek(const zumJsonLib::Context& ctx) {
    return ctx.readerData[ctx.readerPos];
}

// Reads one object (or null) and hands each member's value to readMember
// while positioned at it; false from readMember skips the value. Throws
// zumErr::Error with the decoder's texts.
void MustReadAnswerObject(zumJsonLib::Context& ctx,
                          const std::function<bool(std::string_view name)>& readMember) {
    zumJsonLib::ReaderReadSpace(ctx);
    if (AtEnd(ctx)) ThrowEof(ctx);
    char c = Peek(ctx);
    if (c == 'n') {
        // Fewer than four characters left counts as a cut-off answer: "nul" gives the EOF error,
        // "nulx" the null error.
        if (ctx.readerData.size() - ctx.readerPos < 4) ThrowEof(ctx);
        std::string_view word = ctx.readerData.substr(ctx.readerPos, 4);
        if (word != "null") {
            throw zumErr::Error("[MustReadJsonNull] fail to read a null " + std::string(word));
        }
        ctx.readerPos += 4;
        return;
    }
    if (c != '{') {
        // The character's number is added because the character itself may not be printable; a "["
        // gives "need a { or null but get [[] 91".
        throw zumErr::Error("need a { or null but get [" + std::string(1, c) + "] " +
                            std::to_string(uint8_t(c)));
    }
    ++ctx.readerPos;
    // Ends at the closing brace without looking at what follows it. Since commas are skipped like
    // blanks, {,"IsPublic":true,} reads the same as {"IsPublic":true}.
    while (true) {
        // Commas are separators anywhere, as the peer's own reader treats them.
        while (!AtEnd(ctx) &&
               std::string_view(" \t\r\n,").find(Peek(ctx)) != std::string_view::npos) {
            ++ctx.readerPos;
        }
        if (AtEnd(ctx)) ThrowEof(ctx);
        if (Peek(ctx) == '}') {
            ++ctx.readerPos;
            return;
        }
        // Compared before the value is read: reading it invalidates the view.
        std::string_view name = zumJsonLib::ReadJsonTmpString(ctx);
        zumJsonLib::ReaderReadSpace(ctx);
        if (AtEnd(ctx)) ThrowEof(ctx);
        if (Peek(ctx) != ':') {
            throw zumErr::Error("need a : but get [" + std::string(1, Peek(ctx)) + "]");
        }
        ++ctx.readerPos;
        zumJsonLib::ReaderReadSpace(ctx);
        // When readMember returns true it must have read the whole value; when it returns false it
        // must not have moved, since the skip starts at the value.
        if (!readMember(name)) zumJsonLib::ReaderSkipMapValue(ctx);
    }
}

// The key answer as the service writes it, {"ConnectKey":"..."} with a key
// of printable ASCII that needs no escape: the key, which is what the
// general reader below gives for such a body. Anything else: nothing.
std::optional<std::string_view> CompactKeyAnswer(std::string_view body) {
    constexpr std::string_view kHead = "{\"ConnectKey\":\"", kTail = "\"}";
    if (body.size() < kHead.size() + kTail.size() || !body.starts_with(kHead) ||
        !body.ends_with(kTail)) {
        return std::nullopt;
    }
    std::string_view key = body.substr(kHead.size(), body.size() - kHead.size() - kTail.size());
    for (char c : key) {
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return std::nullopt;
    }
    return key;
}

}  // namespace

WatchdogKeyResult DecodeKeyAnswer(std::string_view body) {
    if (std::optional<std::string_view> key = CompactKeyAnswer(body)) {
        return {std::string(*key), std::nullopt};
    }
    WatchdogKeyResult out;
    out.Err = zumErr::PanicToError([&] {
        zumJsonLib::ContextPtr ctx = zumJsonLib::PoolGetContextForRead(body);
        MustReadAnswerObject(*ctx, [&](std::string_view name) {
            if (name != "ConnectKey") return false;
            out.ConnectKey = zumJsonLib::ReadJsonString(*ctx);
            return true;
        });
    });
    if (out.Err) out.ConnectKey.clear();
    return out;
}

WatchdogPublicResult DecodePublicStateAnswer(std::string_view body) {
    WatchdogPublicResult out;
    out.Err = zumErr::PanicToError([&] {
        zumJsonLib::ContextPtr ctx = zumJsonLib::PoolGetContextForRead(body);
        MustReadAnswerObject(*ctx, [&](std::string_view name) {
            if (name != "IsPublic") return false;
            out.IsPublic = zumJsonLib::ReadJsonBool(*ctx);
            return true;
        });
    });
    // With {"IsPublic":true, and nothing after the comma, the flag is already on when the EOF
    // error comes, so it is put back.
    if (out.Err) out.IsPublic = false;
    return out;
}

}  // namespace watchdog
