#include <gtest/gtest.h>

#include "zumJsonLib/zumJsonLib.h"

namespace {

// Shaped like the node record: strings and flags, plus one integer.
struct Demo {
    std::string ManagerKey;
    std::string NodeName;
    bool Public = false;
    bool IsSelected = false;
    int64_t Count = 0;
};

constexpr auto JsonFields(zumJsonLib::RecordTag<Demo>) {
    return std::tuple{zumJsonLib::Field{"ManagerKey", &Demo::ManagerKey},
                      zumJsonLib::Field{"NodeName", &Demo::NodeName},
                      zumJsonLib::Field{"Public", &Demo::Public},
                      zumJsonLib::Field{"IsSelected", &Demo::IsSelected},
                      zumJsonLib::Field{"Count", &Demo::Count}};
}

Demo Parse(std::string_view text) {
    Demo demo;
    zumJsonLib::MustUnmarshalFromString(text, demo);
    return demo;
}

TEST(MustMarshalToString, WritesFieldsInOrderWithHtmlSafeEscapes) {
    Demo demo{"vmnm://?ip=1.2.3.4&k=a<b>", "n\"\\\n\r\t\x01\x7F", true, false, -3};
    EXPECT_EQ(zumJsonLib::MustMarshalToString(demo),
              R"({"ManagerKey":"vmnm://?ip=1.2.3.4\u0026k=a\u003cb\u003e",)"
              R"("NodeName":"n\"\\\n\r\t\u0001)"
              "\x7F"
              R"(","Public":true,"IsSelected":false,"Count":-3})");
}

TEST(MustMarshalToString, KeepsValidUtf8AndReplacesInvalidBytes) {
    Demo demo;
    demo.NodeName = "\xC3\xA9\xF0\x9F\x98\x80\xE2\x80\xA8\xE2\x80\xA9\xFF\xED\xA0\x80\xC3";
    std::string text = zumJsonLib::MustMarshalToString(demo);
    EXPECT_NE(text.find(R"("NodeName":")"
                        "\xC3\xA9\xF0\x9F\x98\x80"
                        R"(\u2028\u2029\ufffd\ufffd\ufffd\ufffd\ufffd")"),
              std::string::npos)
        << text;
}

TEST(MustUnmarshalFromString, RoundTripsAWrittenRecord) {
    Demo demo{"vmnm://?ip=1&k=<&>", "\xE2\x80\xA8 name \"q\"", true, true, 1LL << 40};
    Demo back = Parse(zumJsonLib::MustMarshalToString(demo));
    EXPECT_EQ(back.ManagerKey, demo.ManagerKey);
    EXPECT_EQ(back.NodeName, demo.NodeName);
    EXPECT_EQ(back.Public, demo.Public);
    EXPECT_EQ(back.IsSelected, demo.IsSelected);
    EXPECT_EQ(back.Count, demo.Count);
}

TEST(MustUnmarshalFromString, MatchesNamesWithoutRegardToCaseAndIgnoresUnknownMembers) {
    Demo demo = Parse(
        R"({"managerkey":"m","NODENAME":"n","public":true,"Extra":[1,{"x":2}],"isSelected":true})");
    EXPECT_EQ(demo.ManagerKey, "m");
    EXPECT_EQ(demo.NodeName, "n");
    EXPECT_TRUE(demo.Public);
    EXPECT_TRUE(demo.IsSelected);
}

TEST(MustUnmarshalFromString, MissingAndNullMembersLeaveFieldsAlone) {
    Demo demo{"keep", "keep", true, false, 7};
    zumJsonLib::MustUnmarshalFromString(R"({"NodeName":null,"IsSelected":true})", demo);
    EXPECT_EQ(demo.ManagerKey, "keep");
    EXPECT_EQ(demo.NodeName, "keep");
    EXPECT_TRUE(demo.Public);
    EXPECT_TRUE(demo.IsSelected);
    EXPECT_EQ(demo.Count, 7);

    zumJsonLib::MustUnmarshalFromString(" null ", demo);
    EXPECT_EQ(demo.ManagerKey, "keep");
}

TEST(MustUnmarshalFromString, RepeatedMemberLastValueWins) {
    EXPECT_EQ(Parse(R"({"NodeName":"a","NodeName":"b"})").NodeName, "b");
}

TEST(MustUnmarshalFromString, ThrowsOnBadText) {
    const std::vector<std::string> bad = {
        "",
        "{",
        "[]",
        "\"text\"",
        R"({"NodeName":1})",
        R"({"Public":"true"})",
        R"({"Count":1.5})",
        R"({"Count":18446744073709551615})",
        R"({"NodeName":"a"} x)",
        "{\"NodeName\":\"\xFF\"}",
    };
    for (const auto& text : bad) {
        Demo demo;
        try {
            zumJsonLib::MustUnmarshalFromString(text, demo);
            ADD_FAILURE() << "no error for " << text;
        } catch (const zumErr::Error& e) {
            EXPECT_TRUE(e.Text().starts_with("[MustUnmarshalFromString] ")) << e.Text();
        }
    }
}

}  // namespace
