/*
 * Tests the low-level JSON readers, which work on a shared Context: it refers to the input,
 * readerPos tells how far reading has come, and unescaped text is built in its write buffer. A
 * value reader skips leading white space, takes one value and leaves readerPos behind it, so calls
 * can follow one another. On bad input it throws, and the tests compare whole error texts, so a
 * changed wording or position breaks them.
 */
#include <functional>

#include <gtest/gtest.h>

#include "zumJsonLib/zumJsonLib.h"

using namespace zumJsonLib;

namespace {

// The error text a reader throws on input, or "" when it throws nothing.
std::string ErrorOf(std::string_view input, const std::function<void(Context&)>& read) {
    // The context reads the input in place, so the input has to outlive it.
    auto ctx = PoolGetContextForRead(input);
    try {
        read(*ctx);
    } catch (const zumErr::Error& e) {
        return e.Text();
    }
    return "";
}

std::string ReadOneString(std::string_view input) {
    auto ctx = PoolGetContextForRead(input);
    return ReadJsonString(*ctx);
}

TEST(ReadJsonString, PlainStringIsAViewIntoTheInput) {
    std::string input = " \t\r\n\"caf\xC3\xA9 \xF0\x9F\x98\x80\" ,";
    auto ctx = PoolGetContextForRead(input);
    std::string_view got = ReadJsonTmpString(*ctx);
    EXPECT_EQ(got, "caf\xC3\xA9 \xF0\x9F\x98\x80");
    // Four blanks and the quote come first, so the text starts at byte 5. readerPos stops right
    // behind the closing quote, with two bytes left.
    EXPECT_EQ(got.data(), input.data() + 5);
    EXPECT_EQ(ctx->readerPos, input.size() - 2);
}

TEST(ReadJsonString, UnescapesEveryEscape) {
    struct Case {
        std::string input;
        std::string want;
    };
    // The pair D83D DE00 stands for 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which takes four
    // bytes in UTF-8. The third text gives 1 + 2 + 3 + 1 = 7 bytes, the nul included. An escaped
    // single quote is accepted although standard JSON has no such escape.
    const std::vector<Case> cases = {
        {R"("a\"b\'c\/d\\e")", "a\"b'c/d\\e"},
        {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {R"("\u0041\u00e9\u20AC\u0000")", std::string("A\xC3\xA9\xE2\x82\xAC\0", 7)},
        {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        {R"("x\uDBFF\uDFFFy")", "x\xF4\x8F\xBF\xBFy"},
        {"\"\xC3\xA9\\n\xE2\x82\xAC\"", "\xC3\xA9\n\xE2\x82\xAC"},
        {"\"" + std::string(300, 'z') + "\\t\"", std::string(300, 'z') + "\t"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadOneString(c.input), c.want) << c.input;
}

TEST(ReadJsonString, SurrogatePairGivesExactlyFourBytes) {
    std::string input = R"("\uD83D\uDE00"]")";
    auto ctx = PoolGetContextForRead(input);
    EXPECT_EQ(ReadJsonString(*ctx), "\xF0\x9F\x98\x80");
    EXPECT_EQ(input.substr(ctx->readerPos), "]\"");
}

TEST(ReadJsonString, TmpStringOfEscapedTextLivesInTheWriteBufferUntilTheNextRead) {
    std::string input = R"("a\nb" "c\td")";
    auto ctx = PoolGetContextForRead(input);
    std::string_view first = ReadJsonTmpString(*ctx);
    EXPECT_EQ(first, "a\nb");
    // Unescaped text differs from the input, so the view points into the write buffer instead. The
    // next read may overwrite it, which is why first is not looked at again below.
    EXPECT_EQ(first.data(), ctx->writerData.data());
    EXPECT_GE(ctx->writerData.size(), 64u);
    EXPECT_EQ(ReadJsonString(*ctx), "c\td");
}

TEST(ReadJsonString, FailsWithTheseTexts) {
    const std::string op = "[readJsonStringToWriter] ";
    struct Case {
        std::string input;
        std::string want;
    };
    // A position counts the bytes taken, the wrong one included: in the case with 0xFF the bad
    // byte is the fourth, so pos is 4. For control bytes and bad UTF-8, a 1 in the text means
    // before the first escape and a 2 after one. EOF errors repeat the whole input. What follows a
    // high surrogate is shown up to six bytes, or less when the input ends sooner.
    const std::vector<Case> cases = {
        {"", op + "need a \" but get EOF pos 0"},
        {"   ", op + "need a \" but get EOF pos 3"},
        {" null", op + "need a \" but get n pos 2 c77m5xn7zg"},
        {"123", op + "need a \" but get 1 pos 1, content before 15 bytes:1"},
        {"\"ab\x01\"", op + "invaild char1 [1]"},
        {"\"a\\n\x1F\"", op + "invaild char2 [31]"},
        {"\"ab\xFF\"", op + "c77m5xn7zg invalid utf8 code point1 [255] pos [4]"},
        {"\"\xC3\"", op + "c77m5xn7zg invalid utf8 code point1 [195] pos [2]"},
        {"\"\xED\xA0\x80\"", op + "c77m5xn7zg invalid utf8 code point1 [237] pos [2]"},
        {"\"\\t\xC0\xAF\"", op + "c77m5xn7zg invalid utf8 code point2 [192] pos [4]"},
        {"\"abc", "EOF \"abc"},
        {"\"a\\nbc", "EOF \"a\\nbc"},
        {"\"a\\", "EOF \"a\\"},
        {"\"\\u12", "EOF \"\\u12"},
        {"\"\\uD83D\\uDE", "EOF \"\\uD83D\\uDE"},
        {R"("\u12G4")", op + "1can not understand char \"12G4\" after \"\\u\""},
        {R"("\uDC00")", op + "invaild unicode point1 c77m5xn7zg"},
        {R"("\uD83D\u0041")", op + "invaild unicode point1 c77m5xn7zg"},
        {R"("\uD83D\uD83D")", op + "invaild unicode point1 c77m5xn7zg"},
        {R"("\uD83Dabcdefg")",
         op + "not another \"\\u\" after a two uft16 code [abcdef] c77m5xn7zg"},
        {R"("\uD83D")", op + "not another \"\\u\" after a two uft16 code [\"] c77m5xn7zg"},
        {R"("\uD83D\uDZ00")", op + "2can not understand char \"\\uDZ00\" after \"\\u\""},
        {R"("\x")", op + "can not understand char \"x\" after \"\\\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf(c.input, [](Context& ctx) { ReadJsonString(ctx); }), c.want) << c.input;
    }
}

TEST(ReadJsonString, WrongByteErrorShowsUpToFifteenBytesEndingAtIt) {
    std::string input = "{\"aaaaaaaaaaaaaaaa\": 7";
    std::string error = ErrorOf(input, [](Context& ctx) {
        // Byte 20 is the blank before the 7, which is byte 21, so pos becomes 22. The 15 bytes
        // shown are 7 to 21: eleven letters, the quote, the colon, the blank and the 7.
        ctx.readerPos = 20;
        ReadJsonString(ctx);
    });
    EXPECT_EQ(error,
              "[readJsonStringToWriter] need a \" but get 7 pos 22, content before 15 "
              "bytes:aaaaaaaaaaa\": 7");
}

TEST(ReadJsonBool, ReadsTrueAndFalse) {
    auto ctx = PoolGetContextForRead(" true\n\tfalse,");
    EXPECT_TRUE(ReadJsonBool(*ctx));
    EXPECT_FALSE(ReadJsonBool(*ctx));
    // One blank and 4 letters make 5, two blanks and 5 letters more make 12. The comma is not
    // consumed.
    EXPECT_EQ(ctx->readerPos, 12u);
}

TEST(ReadJsonBool, FailsWithTheseTexts) {
    struct Case {
        std::string input;
        std::string want;
    };
    // The first letter decides how many bytes are needed: fals is one short of false and ends as
    // EOF, while falsy is long enough, fails and is shown with four bytes.
    const std::vector<Case> cases = {
        {"tru", "EOF tru"},
        {"  fa", "EOF   fa"},
        {"fals", "EOF fals"},
        {"null", "[ReadJsonBool] fail [null] c77m5xn7zg"},
        {"True", "[ReadJsonBool] fail [True]"},
        {"falsy", "[ReadJsonBool] fail [fals]"},
        {"\"true\"", "[ReadJsonBool] fail [\"tru]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf(c.input, [](Context& ctx) { ReadJsonBool(ctx); }), c.want) << c.input;
    }
}

TEST(ReaderSkipMapValue, SkipsNestedValueAndConsumesTheComma) {
    std::string input = R"({"a":[{"s":"x,}\"]"}, 2],"b":1})";
    auto ctx = PoolGetContextForRead(input);
    // Reading starts right behind the colon. The comma, brace and bracket inside the string must
    // not end the value or change the nesting.
    ctx->readerPos = input.find(':') + 1;
    ReaderSkipMapValue(*ctx);
    EXPECT_EQ(input.substr(ctx->readerPos), R"("b":1})");
}

TEST(ReaderSkipMapValue, StopsBeforeTheClosingBracket) {
    struct Case {
        std::string value;
        std::string rest;
    };
    // White space between the value and the bracket is consumed too, so the bracket is what
    // remains.
    const std::vector<Case> cases = {
        {"1}", "}"},
        {" \"q\\\\\" }", "}"},       // an even run of backslashes ends the string
        {"\"a\\\"}\"]", "]"},        // an escaped quote does not
        {"{\"k\":[1,{}]}\n}", "}"},  // nested brackets are counted
    };
    for (const auto& c : cases) {
        auto ctx = PoolGetContextForRead(c.value);
        ReaderSkipMapValue(*ctx);
        EXPECT_EQ(c.value.substr(ctx->readerPos), c.rest) << c.value;
    }
}

TEST(ReaderSkipMapValue, EndOfInputFails) {
    // A bare 123 fails as well: without a comma or closing bracket behind it, the end of the value
    // has not been seen.
    for (std::string input : {"", "123", "[1,2", "\"a,}", "{\"a\":\"}\"}"}) {
        EXPECT_EQ(ErrorOf(input, [](Context& ctx) { ReaderSkipMapValue(ctx); }), "EOF " + input);
    }
}

TEST(ReaderReadSpace, SkipsOnlyJsonWhiteSpace) {
    // The vertical tab is white space in C but not in JSON, so reading stops there, at byte 4.
    auto ctx = PoolGetContextForRead(" \t\r\n\v x");
    ReaderReadSpace(*ctx);
    EXPECT_EQ(ctx->readerPos, 4u);
}

}  // namespace
