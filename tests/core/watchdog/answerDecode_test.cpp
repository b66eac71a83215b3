/*
 * Feeds literal bodies to the watchdog answer decoders and compares both the decoded value and the
 * error, mostly by its exact text. A result carries a value and an Err that tests false on
 * success; a failed decode is expected to leave the value at its empty or false default. Key
 * answers also go through two routes, a compact one and a general reader, which must agree. The
 * last test covers the opposite direction, the body of a reset request. The tests share no state,
 * so their order does not matter.
 */
#include <gtest/gtest.h>

#include "watchdog/watchdogAnswer.h"
#include "watchdog/watchdogRpc.h"

namespace {

using watchdog::DecodeKeyAnswer;
using watchdog::DecodePublicStateAnswer;

// The key is compared on failing cases too, so a body cut after a complete member, such as
// {"ConnectKey":"k", must still give an empty key.
struct KeyCase {
    const char* name;
    std::string body;
    std::string key;
    std::string err;  // empty: no error
};

TEST(WatchdogAnswer, DecodesKeyAnswers) {
    // A missing or differently cased member is no error: it gives an empty key, just like null. A
    // wrong first byte is reported with its decimal value, 91 for [ and 255 for \xff, so bytes
    // count as unsigned. A body that ends too early gives "EOF " followed by the whole body,
    // blanks included.
    const KeyCase cases[] = {
        {"plain", R"({"ConnectKey":"abc"})", "abc", ""},
        {"null", "null", "", ""},
        {"null after blanks", " \n\tnull trailing", "", ""},
        {"lower-case name", R"({"connectkey":"abc"})", "", ""},
        {"missing member", R"({"Other":"abc"})", "", ""},
        {"empty object", "{}", "", ""},
        {"extra members", R"({"A":[1,{"b":"},"}],"ConnectKey":"k","C":{"d":null}})", "k", ""},
        {"repeated member overwrites", R"({"ConnectKey":"a","ConnectKey":"b"})", "b", ""},
        {"commas anywhere", R"({,,"ConnectKey" : "k",,})", "k", ""},
        {"escaped value", R"({"ConnectKey":"a\/b\u00e9"})", "a/b\xc3\xa9", ""},
        {"bytes after the object", R"({"ConnectKey":"k"} garbage)", "k", ""},
        {"empty body", "", "", "EOF "},
        {"only blanks", "  \n", "", "EOF   \n"},
        {"array", "[]", "", "need a { or null but get [[] 91"},
        {"number", "7", "", "need a { or null but get [7] 55"},
        {"high byte", "\xff", "", "need a { or null but get [\xff] 255"},
        {"not null", "nope", "", "[MustReadJsonNull] fail to read a null nope"},
        {"short null", "nul", "", "EOF nul"},
        {"cut after brace", "{", "", "EOF {"},
        {"cut after member", R"({"ConnectKey":"k")", "", R"(EOF {"ConnectKey":"k")"},
        {"cut before colon", R"({"ConnectKey")", "", R"(EOF {"ConnectKey")"},
        {"no colon", R"({"ConnectKey" "k"})", "", "need a : but get [\"]"},
        {"cut in skipped value", R"({"A":[1,2)", "", R"(EOF {"A":[1,2)"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        watchdog::WatchdogKeyResult r = DecodeKeyAnswer(c.body);
        EXPECT_EQ(r.ConnectKey, c.key);
        if (c.err.empty()) {
            EXPECT_FALSE(r.Err) << r.Err->Text();
        } else {
            // ASSERT rather than EXPECT, because the next line dereferences Err; a failure here
            // also ends the test before the remaining cases.
            ASSERT_TRUE(r.Err);
            EXPECT_EQ(r.Err->Text(), c.err);
        }
    }
}

// The answer as the service writes it is read without the general reader;
// the same answer written any other way (blanks, an escape, a member more)
// goes through it, and both must give the same key.
TEST(WatchdogAnswer, CompactKeyAnswerGivesWhatTheGeneralReaderGives) {
    // The keys are pasted into the JSON unescaped, so they must not contain a quote or a
    // backslash. Braces, commas and colons are there to show that neither route takes them for
    // structure inside a string.
    const std::string keys[] = {
        "aB3dE6gH9jK2mN5pQ8sT1vW4yZ7bC0eF", "", "k", " ~!#$%&'()*+,-./:;<=>?@[]^_`{|}", "del\x7f",
    };
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        watchdog::WatchdogKeyResult compact = DecodeKeyAnswer("{\"ConnectKey\":\"" + key + "\"}");
        watchdog::WatchdogKeyResult general =
            DecodeKeyAnswer("{ \"ConnectKey\" : \"" + key + "\" , \"Other\":1}");
        EXPECT_FALSE(compact.Err);
        EXPECT_FALSE(general.Err);
        EXPECT_EQ(compact.ConnectKey, key);
        EXPECT_EQ(general.ConnectKey, key);
    }
    // Bodies that look compact but are not are left to the general reader, with its texts.
    struct Case {
        // In the stray quote case the value ends after a, at offset 16, and the reader then wants
        // a quote to open the next name. It meets b at offset 17, so the position past it is 18,
        // and the 15 bytes quoted are offsets 3 to 17.
        std::string body;
        std::string key;
        std::string err;
    } cases[] = {
        {R"({"ConnectKey":"a\u0062"})", "ab", ""},
        {R"({"ConnectKey":"a"b"})", "",
         R"([readJsonStringToWriter] need a " but get b pos 18, content before 15 bytes:onnectKey":"a"b)"},
        {std::string("{\"ConnectKey\":\"a\x01\"}"), "",
         "[readJsonStringToWriter] invaild char1 [1]"},
        {"{\"ConnectKey\":\"caf\xc3\xa9\"}", "caf\xc3\xa9", ""},
        {R"({"ConnectKey":"})", "", R"(EOF {"ConnectKey":"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        watchdog::WatchdogKeyResult r = DecodeKeyAnswer(c.body);
        EXPECT_EQ(r.ConnectKey, c.key);
        EXPECT_EQ(r.Err ? r.Err->Text() : "", c.err);
    }
}

// Null in place of the whole object is accepted, but null as the member's value is an error.
TEST(WatchdogAnswer, KeyValueMustBeAString) {
    watchdog::WatchdogKeyResult r = DecodeKeyAnswer(R"({"ConnectKey":null})");
    ASSERT_TRUE(r.Err);
    EXPECT_NE(r.Err->Text().find("c77m5xn7zg"), std::string::npos) << r.Err->Text();
    // A member name that is not a string fails with the string reader's text.
    r = DecodeKeyAnswer(R"({ConnectKey:"k"})");
    ASSERT_TRUE(r.Err);
    // With a start position of 0, rfind can match only at the beginning, so this checks a prefix
    // and leaves the rest of the text open.
    EXPECT_EQ(r.Err->Text().rfind("[readJsonStringToWriter] need a \" but get C", 0), 0u)
        << r.Err->Text();
}

TEST(WatchdogAnswer, DecodesPublicStateAnswers) {
    // Only the outer object's member counts: the nested false is skipped and the later true wins.
    struct Case {
        const char* body;
        bool isPublic;
        const char* err;
    } cases[] = {
        {R"({"IsPublic":true})", true, ""},
        {R"({"IsPublic":true,"Extra":[1,2]})", true, ""},
        {R"({"Extra":{"IsPublic":false},"IsPublic":true})", true, ""},
        {R"({"IsPublic":false})", false, ""},
        {R"({"ispublic":true})", false, ""},
        {"null", false, ""},
        {"", false, "EOF "},
        {"[]", false, "need a { or null but get [[] 91"},
        {R"({"IsPublic":null})", false, "[ReadJsonBool] fail [null] c77m5xn7zg"},
        {R"({"IsPublic":1234})", false, "[ReadJsonBool] fail [1234]"},
        {R"({"IsPublic":tru)", false, R"(EOF {"IsPublic":tru)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        watchdog::WatchdogPublicResult r = DecodePublicStateAnswer(c.body);
        EXPECT_EQ(r.IsPublic, c.isPublic);
        if (*c.err == '\0') {
            EXPECT_FALSE(r.Err) << r.Err->Text();
        } else {
            ASSERT_TRUE(r.Err);
            EXPECT_EQ(r.Err->Text(), c.err);
        }
    }
}

TEST(WatchdogRequest, ResetBodyLeavesTheFlagOutWhenOff) {
    EXPECT_EQ(watchdog::ResetRequestBody(true), R"({"IsPublic":true})");
    // One brace, ten bytes of quoted name, a colon, four of true and a brace make 17.
    EXPECT_EQ(watchdog::ResetRequestBody(true).size(), 17u);
    EXPECT_EQ(watchdog::ResetRequestBody(false), "{}");
}

}  // namespace
