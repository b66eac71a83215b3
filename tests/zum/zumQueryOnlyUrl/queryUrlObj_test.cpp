#include <gtest/gtest.h>

#include "zumQueryOnlyUrl/zumQueryOnlyUrl.h"

using zumQueryOnlyUrl::ParseQueryUrlObj;
using zumQueryOnlyUrl::QueryUrlObj;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(ParseQueryUrlObj, ReadsServerKeyTextAndMarshalsItBack) {
    auto obj = ParseQueryUrlObj("vmnm://?ip=1.2.3.4&k=abc");
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->ProtocolName, "vmnm");
    EXPECT_EQ(obj->Query, (Pairs{{"ip", "1.2.3.4"}, {"k", "abc"}}));
    EXPECT_EQ(obj->Marshal(), "vmnm://?ip=1.2.3.4&k=abc");
    EXPECT_EQ(zumQueryOnlyUrl::String(obj), "vmnm://?ip=1.2.3.4&k=abc");
}

TEST(ParseQueryUrlObj, AcceptsTheseTexts) {
    struct Case {
        std::string text;
        std::string protocol;
        Pairs query;
    };
    // Keys are decoded as well as values, so %41%62 reads as "Ab", and hex digits may have either
    // case. The expected text with a zero byte is built with its length, 2, since a plain literal
    // would end at that byte.
    const std::vector<Case> cases = {
        {"vmnm://?k=a%2Fb", "vmnm", {{"k", "a/b"}}},
        {"vmnm://?k=a%2fb", "vmnm", {{"k", "a/b"}}},
        {"vmnm://?%41%62=%00%FF", "vmnm", {{"Ab", std::string("\0\xFF", 2)}}},
        {"vmnm://?k=", "vmnm", {{"k", ""}}},
        {"vmnm://?k=&j=", "vmnm", {{"k", ""}, {"j", ""}}},
        {" \t\r\n vmnm://?a=1 \r\n", "vmnm", {{"a", "1"}}},
        // No-break space and line separator around a pasted text.
        {"\xC2\xA0vmnm://?a=1\xE2\x80\xA8", "vmnm", {{"a", "1"}}},
        {"v-m.n+1://?a=1", "v-m.n+1", {{"a", "1"}}},
    };
    for (const auto& c : cases) {
        auto obj = ParseQueryUrlObj(c.text);
        ASSERT_TRUE(obj) << c.text;
        EXPECT_EQ(obj->ProtocolName, c.protocol) << c.text;
        EXPECT_EQ(obj->Query, c.query) << c.text;
    }
}

TEST(ParseQueryUrlObj, RejectsInvalidTexts) {
    // A pair needs a non-empty key and exactly one raw '=', so "a=b=c" fails. Bytes that need
    // encoding, such as '/', '+', '~' or those of UTF-8 letters, are refused when they appear raw.
    const std::vector<std::string> cases = {
        "",
        "   ",
        "vmnm://?",
        "vmnm://?ip",
        "vmnm://?ip=1&",
        "vmnm://?=1",
        "vmnm://?=a=b",
        "vmnm://?a=b=c",
        "://?a=b",
        "vmnm//?a=b",
        "vmnm://a=b",
        "vmnm://?a=1&&b=2",
        "x://?://?a=1",
        "vmnm://?k=a/b",
        "vmnm://?k=a+b",
        "vmnm://?k=a~b",
        "vmnm://?k=a b",
        "vmnm://?k=%",
        "vmnm://?k=%4",
        "vmnm://?k=%4G",
        "vmnm://?k%=1",
        "vmnm://?k=\xC3\xA9",
    };
    for (const auto& text : cases) {
        EXPECT_FALSE(ParseQueryUrlObj(text)) << text;
    }
}

// Pairs stay in a list, so a repeated key loses nothing. Lookup is case-sensitive, and a missing
// key gives the same "" as an empty value.
TEST(QueryUrlObj, RepeatedKeyKeepsBothPairsAndFirstValueWins) {
    auto obj = ParseQueryUrlObj("vmnm://?k=1&ip=2&k=3");
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->Query.size(), 3u);
    EXPECT_EQ(obj->GetFirstValueByKey("k"), "1");
    EXPECT_EQ(obj->GetFirstValueByKey("ip"), "2");
    EXPECT_EQ(obj->GetFirstValueByKey("K"), "");
    EXPECT_EQ(obj->GetFirstValueByKey("missing"), "");
}

// A space becomes %20 rather than '+', which the parser would refuse. Keys are encoded by the same
// rule, so parsing the result returns the original pairs.
TEST(QueryUrlObj, MarshalEncodesEveryReservedByte) {
    QueryUrlObj obj{"vmnm", {{"a b", "x/y~z"}, {"k", std::string("\0\xFE", 2)}}};
    std::string text = obj.Marshal();
    EXPECT_EQ(text, "vmnm://?a%20b=x%2Fy%7Ez&k=%00%FE");
    auto back = ParseQueryUrlObj(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Query, obj.Query);
}

TEST(QueryUrlObj, StringOfNoObjectIsNil) {
    EXPECT_EQ(zumQueryOnlyUrl::String(static_cast<const QueryUrlObj*>(nullptr)), "<nil>");
    EXPECT_EQ(zumQueryOnlyUrl::String(std::optional<QueryUrlObj>()), "<nil>");
}

// The tilde is encoded although RFC 3986 counts it as unreserved. Text beyond ASCII is encoded
// byte by byte, so one two-byte letter becomes %C3%A9.
TEST(UrlvEncode, EncodesAllButUnreservedBytes) {
    EXPECT_EQ(zumQueryOnlyUrl::UrlvEncode("a~b"), "a%7Eb");
    EXPECT_EQ(zumQueryOnlyUrl::UrlvEncode(" "), "%20");
    EXPECT_EQ(zumQueryOnlyUrl::UrlvEncode("Az09-._"), "Az09-._");
    EXPECT_EQ(zumQueryOnlyUrl::UrlvEncode("+&=%\xC3\xA9"), "%2B%26%3D%25%C3%A9");
    EXPECT_EQ(zumQueryOnlyUrl::UrlvEncode(""), "");
}

}  // namespace
