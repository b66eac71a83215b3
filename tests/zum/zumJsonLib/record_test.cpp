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

// The writer copies plain bytes a run at a time: a byte that needs escaping
// must be caught wherever it falls in the text.
TEST(MustMarshalToString, EscapesSpecialBytesAtEveryOffset) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\"", R"(\")"},      {"\\", R"(\\)"},          {"\n", R"(\n)"},
        {"&", R"(\u0026)"},   {"<", R"(\u003c)"},       {"\x1f", R"(\u001f)"},
        {"\x7f", "\x7f"},     {"\xC3\xA9", "\xC3\xA9"}, {"\xE2\x80\xA8", R"(\u2028)"},
        {"\xFF", R"(\ufffd)"}};
    for (const auto& [raw, written] : cases) {
        for (size_t at = 0; at < 20; ++at) {
            Demo demo;
            demo.NodeName = std::string(at, 'a') + raw + std::string(19 - at, 'b');
            const std::string want = R"("NodeName":")" + std::string(at, 'a') + written +
                                     std::string(19 - at, 'b') + '"';
            EXPECT_NE(zumJsonLib::MustMarshalToString(demo).find(want), std::string::npos)
                << "at " << at << ": " << written;
        }
    }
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

// Strings and flags only, as the node record: its own written form is read
// without building a document.
struct Flags {
    std::string Key;
    std::string Name;
    bool On = false;
    bool Off = true;
    bool operator==(const Flags&) const = default;
};

constexpr auto JsonFields(zumJsonLib::RecordTag<Flags>) {
    return std::tuple{zumJsonLib::Field{"Key", &Flags::Key},
                      zumJsonLib::Field{"Name", &Flags::Name}, zumJsonLib::Field{"On", &Flags::On},
                      zumJsonLib::Field{"Off", &Flags::Off}};
}

TEST(MustUnmarshalFromString, WrittenFormAndItsVariantsGiveTheSameRecord) {
    const Flags want{"vmnm://?ip=1.2.3.4", "n\xC3\xA9\xF0\x9F\x98\x80 <x>", true, false};
    const std::string written = zumJsonLib::MustMarshalToString(want);
    const std::vector<std::string> texts = {
        written,
        // Without escapes: the form the fast reader takes.
        "{\"Key\":\"vmnm://?ip=1.2.3.4\",\"Name\":\"n\xC3\xA9\xF0\x9F\x98\x80 <x>\","
        "\"On\":true,\"Off\":false}",
        R"( { "Key" : "vmnm://?ip=1.2.3.4", "Name":"n\u00e9\ud83d\ude00 \u003cx\u003e", "On":true, "Off":false } )",
        R"({"Off":false,"On":true,"Name":"n\u00e9\ud83d\ude00 <x>","Key":"vmnm://?ip=1.2.3.4"})",
        R"({"key":"vmnm://?ip=1.2.3.4","name":"n\u00e9\ud83d\ude00 <x>","on":true,"off":false})",
        R"({"Key":"vmnm://?ip=1.2.3.4","Name":"n\u00e9\ud83d\ude00 <x>","On":true,"Off":false,"More":[1]})",
    };
    for (const auto& text : texts) {
        Flags got;
        zumJsonLib::MustUnmarshalFromString(text, got);
        EXPECT_EQ(got, want) << text;
    }
}

TEST(MustUnmarshalFromString, EscapesInTheWrittenFormAreDecoded) {
    Flags got;
    zumJsonLib::MustUnmarshalFromString(
        R"({"Key":"a\"\\\/\b\f\n\r\tb","Name":"\u00E9\u0026\u2028\u0000.","On":true,"Off":false})",
        got);
    EXPECT_EQ(
        got, (Flags{"a\"\\/\b\f\n\r\tb", std::string("\xC3\xA9&\xE2\x80\xA8\0.", 8), true, false}));
}

TEST(MustUnmarshalIntoNew, GivesWhatMustUnmarshalFromStringGivesANewRecord) {
    const std::vector<std::string> texts = {
        zumJsonLib::MustMarshalToString(Flags{"k\"&", "n\xC3\xA9", true, false}),
        R"({"Key":"k","Name":"n","On":true})",
        R"({"Key":"k","Name":"n","On":true,"Off":false,"Key":"later"})",
        R"({"Key":"k","Name":"n\ud83d\ude00","On":true,"Off":true})",
        R"({"key":"k","ON":true})",
        "null",
        R"({"Key":"k","Name":"n","On":true,"Off":false}x)",
        R"({"Key":"k","Name":1,"On":true,"Off":false})",
    };
    for (const auto& text : texts) {
        Flags viaCopy;
        std::string copyError;
        try {
            zumJsonLib::MustUnmarshalFromString(text, viaCopy);
        } catch (const zumErr::Error& e) {
            copyError = e.Text();
        }
        Flags inPlace;
        std::string inPlaceError;
        try {
            zumJsonLib::MustUnmarshalIntoNew(text, inPlace);
        } catch (const zumErr::Error& e) {
            inPlaceError = e.Text();
        }
        EXPECT_EQ(inPlaceError, copyError) << text;
        if (copyError.empty()) {
            EXPECT_EQ(inPlace, viaCopy) << text;
        }
    }
}

// The written form is read several bytes at a time: every byte that needs
// a look must be found wherever it falls in such a group.
TEST(MustUnmarshalFromString, SpecialBytesAreFoundAtEveryOffset) {
    const std::vector<std::string> specials = {
        "\"", "\\", "&", "\n", "\x7f", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xE2\x80\xA8"};
    for (const auto& special : specials) {
        for (size_t at = 0; at < 40; ++at) {
            const std::string name = std::string(at, 'a') + special + std::string(39 - at, 'b');
            const Flags want{name + special, name, at % 2 == 0, true};
            Flags got;
            zumJsonLib::MustUnmarshalFromString(zumJsonLib::MustMarshalToString(want), got);
            EXPECT_EQ(got, want) << "at " << at;
        }
    }
    for (size_t at = 0; at < 40; ++at) {
        const std::string raw = std::string(at, 'a') + "\x1f" + std::string(39 - at, 'b');
        Flags got;
        EXPECT_THROW(zumJsonLib::MustUnmarshalFromString(
                         R"({"Key":"k","Name":")" + raw + R"(","On":true,"Off":false})", got),
                     zumErr::Error)
            << "at " << at;
    }
}

TEST(MustUnmarshalFromString, NearlyWrittenFormFailsWithoutTouchingTheRecord) {
    const std::vector<std::string> bad = {
        R"({"Key":"k","Name":"n","On":true,"Off":false}x)",
        R"({"Key":"k","Name":"n","On":true,"Off":false)",
        "{\"Key\":\"k\",\"Name\":\"\xED\xA0\x80\",\"On\":true,\"Off\":false}",
        "{\"Key\":\"k\",\"Name\":\"a\x01\",\"On\":true,\"Off\":false}",
        R"({"Key":"k","Name":"n","On":tru,"Off":false})",
        R"({"Key":"k","Name":"\x","On":true,"Off":false})",
        R"({"Key":"k","Name":"\u12","On":true,"Off":false})",
        R"({"Key":"k","Name":"\ud800","On":true,"Off":false})",
    };
    const Flags before{"old key", "old name", false, true};
    for (const auto& text : bad) {
        Flags got = before;
        try {
            zumJsonLib::MustUnmarshalFromString(text, got);
            ADD_FAILURE() << "no error for " << text;
        } catch (const zumErr::Error& e) {
            EXPECT_TRUE(e.Text().starts_with("[MustUnmarshalFromString] ")) << e.Text();
        }
        EXPECT_EQ(got, before) << text;
    }
}

}  // namespace
