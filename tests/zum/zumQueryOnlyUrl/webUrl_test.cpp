/*
 * Checks how single values are written for a URL and how a map of parameters is merged into an
 * existing one. Urlv percent-encodes a scalar and throws for other kinds, while
 * SetParameterMapToUrl returns the new URL together with an optional error.
 * MustSetParameterMapToUrl throws that error instead. The two encodings differ: a space is %20
 * from Urlv but '+' in a merged query.
 */
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "zumQueryOnlyUrl/zumQueryOnlyUrl.h"

using zumQueryOnlyUrl::MustSetParameterMapToUrl;
using zumQueryOnlyUrl::SetParameterMapToUrl;
using zumQueryOnlyUrl::Urlv;

namespace {

TEST(Urlv, WritesEachScalarKind) {
    EXPECT_EQ(Urlv(std::string("a b/c")), "a%20b%2Fc");
    EXPECT_EQ(Urlv("FAQ"), "FAQ");
    EXPECT_EQ(Urlv(std::string_view("x~")), "x%7E");
    EXPECT_EQ(Urlv(true), "true");
    EXPECT_EQ(Urlv(false), "false");
    EXPECT_EQ(Urlv(-42), "-42");
    EXPECT_EQ(Urlv(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(Urlv(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(Urlv(0.1), "0.1");
    EXPECT_EQ(Urlv(1.5f), "1.5");
    // Large and small numbers are written out in full, without an exponent.
    EXPECT_EQ(Urlv(1e21), "1000000000000000000000");
    EXPECT_EQ(Urlv(1e-7), "0.0000001");
    EXPECT_EQ(Urlv(-2.0), "-2");
    // The text is "+Inf" before encoding, and its plus sign turns into %2B.
    EXPECT_EQ(Urlv(std::numeric_limits<double>::infinity()), "%2BInf");
    EXPECT_EQ(Urlv(std::numeric_limits<double>::quiet_NaN()), "NaN");
}

TEST(Urlv, RejectsOtherKindsWithTheirKindAndValue) {
    struct Opaque {};
    try {
        Urlv(std::vector<int>{1, 2});
        FAIL() << "no error";
    } catch (const zumErr::Error& e) {
        // Only the start is compared, because the rest of the vector's type name, such as its
        // allocator, depends on the standard library.
        EXPECT_TRUE(e.Text().starts_with("[objToString] not support type [std::vector<int"))
            << e.Text();
    }
    try {
        Urlv(Opaque{});
        FAIL() << "no error";
    } catch (const zumErr::Error& e) {
        // Opaque is local to this test, so its printed name may carry the enclosing function in
        // front. The check therefore looks for the name's end only.
        EXPECT_NE(e.Text().find("Opaque] ["), std::string::npos) << e.Text();
    }
}

// Sorting goes by byte value, so upper-case names come first and "ShowVersion" precedes "n".
TEST(SetParameterMapToUrl, MergesParametersSortedAndFormEncoded) {
    std::string url =
        MustSetParameterMapToUrl("https://example.com/?n=yr8mtzfwee.CheckUpdateMacManageClient",
                                 {{"ShowVersion", "1.3"},
                                  {"Cid", "7af897f4"},
                                  {"DeviceId", "mac_ab cd"},
                                  {"ReleaseDate", "2020-03-14"}});
    EXPECT_EQ(url,
              "https://example.com/?Cid=7af897f4&DeviceId=mac_ab+cd&ReleaseDate=2020-03-14&"
              "ShowVersion=1.3&n=yr8mtzfwee.CheckUpdateMacManageClient");
}

TEST(SetParameterMapToUrl, KeepsEverythingButTheQuery) {
    struct Case {
        std::string url;
        std::map<std::string, std::string> params;
        std::string want;
    };
    // A given parameter replaces every old value of its key: a=1&a=2 with a set to x leaves one
    // a=x. Untouched repeated keys keep their order, so b=2&a=1&a=0 becomes a=1&a=0&b=2. The query
    // is rewritten even for an empty map: "flag" gains its '=', and empty pieces between '&' signs
    // vanish.
    const std::vector<Case> cases = {
        {"https://example.com/?n=yr8mtzfwee.Download",
         {},
         "https://example.com/?n=yr8mtzfwee.Download"},
        {"https://u@Example.com:8443/a%20b/c?x=1#frag",
         {{"y", "2"}},
         "https://u@Example.com:8443/a%20b/c?x=1&y=2#frag"},
        {"https://h/p", {{"a", "~ &="}}, "https://h/p?a=%7E+%26%3D"},
        {"https://h/p?", {}, "https://h/p?"},
        {"/relative/path?b=2&a=1&a=0", {}, "/relative/path?a=1&a=0&b=2"},
        {"https://h/?a=1&a=2&b=3", {{"a", "x"}}, "https://h/?a=x&b=3"},
        {"https://h/?q=a+b%21&flag&&", {}, "https://h/?flag=&q=a+b%21"},
        {"https://[::1]:9080/", {{"k", "v"}}, "https://[::1]:9080/?k=v"},
    };
    for (const auto& c : cases) {
        auto [url, err] = SetParameterMapToUrl(c.url, c.params);
        ASSERT_FALSE(err) << c.url << ": " << err->Text();
        EXPECT_EQ(url, c.want) << c.url;
    }
}

TEST(SetParameterMapToUrl, ReturnsParseErrorsAndMustThrowsThem) {
    // Covers a control character, a missing or badly formed scheme, a port that is no number, a
    // space in the host, broken percent escapes in path and query, and an unclosed IPv6 bracket.
    const std::vector<std::string> bad = {
        "https://h/\n",     "://h/",        ":foo",
        "https://h:port/",  "https://a b/", "https://h/%zz",
        "https://h/?a=%zz", "1a:b",         "https://[::1/",
    };
    for (const auto& url : bad) {
        auto [out, err] = SetParameterMapToUrl(url, {{"a", "b"}});
        ASSERT_TRUE(err) << url;
        EXPECT_TRUE(err->Text().starts_with("[SetParameterMapToUrl] parse \"")) << err->Text();
        EXPECT_EQ(out, "");
        // The map is empty here, so a bad URL is an error even when there is nothing to merge.
        EXPECT_THROW(MustSetParameterMapToUrl(url, {}), zumErr::Error) << url;
    }
}

}  // namespace
