/*
 * Checks that records described by a list of named member pointers are written to JSON text and
 * read back without loss, and that two readers agree on the texts they are given. Small records
 * cover the writer's escapes and the rules of reading: member names, null, repeats and errors. A
 * longer record then sets the canonical reader, which takes or refuses a text, against the general
 * reader, whose record or error text is the yardstick. Helpers turn each read into a record plus
 * an error string, so one comparison covers success and failure. The tests build their own records
 * and share no state.
 */
#include <gtest/gtest.h>

#include "zumJsonLib/zumJsonLib.h"

namespace {

// Shaped like the node record: strings and flags, plus one integer.
struct Demo {
    // The tests fill this record by position, as in Demo{"keep", "keep", true, false, 7}, so
    // moving a member changes what those lists mean.
    std::string ManagerKey;
    std::string NodeName;
    bool Public = false;
    bool IsSelected = false;
    int64_t Count = 0;
};

// Argument-dependent lookup can find this overload through RecordTag<Demo>, so it has to stay in
// the same namespace as Demo. The order of the tuple is the order in which members are written,
// which the first test compares literally.
constexpr auto JsonFields(zumJsonLib::RecordTag<Demo>) {
    return std::tuple{zumJsonLib::Field{"ManagerKey", &Demo::ManagerKey},
                      zumJsonLib::Field{"NodeName", &Demo::NodeName},
                      zumJsonLib::Field{"Public", &Demo::Public},
                      zumJsonLib::Field{"IsSelected", &Demo::IsSelected},
                      zumJsonLib::Field{"Count", &Demo::Count}};
}

// Starts from a default Demo, so a member absent from the text shows up as an empty string, false
// or 0. Errors are not caught here and reach the calling test as exceptions.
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
    // Pairs of raw bytes and their written form. 0x7f and the two-byte character are written
    // unchanged: they guard against escaping too much.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\"", R"(\")"},      {"\\", R"(\\)"},          {"\n", R"(\n)"},
        {"&", R"(\u0026)"},   {"<", R"(\u003c)"},       {"\x1f", R"(\u001f)"},
        {"\x7f", "\x7f"},     {"\xC3\xA9", "\xC3\xA9"}, {"\xE2\x80\xA8", R"(\u2028)"},
        {"\xFF", R"(\ufffd)"}};
    for (const auto& [raw, written] : cases) {
        // The padding is 19 bytes in total, so the special bytes move from the very start (at 0)
        // to the very end (at 19) while the length of the name stays the same.
        for (size_t at = 0; at < 20; ++at) {
            Demo demo;
            demo.NodeName = std::string(at, 'a') + raw + std::string(19 - at, 'b');
            // The closing quote is part of the searched text, so a stray or missing byte after the
            // padding is noticed too.
            const std::string want = R"("NodeName":")" + std::string(at, 'a') + written +
                                     std::string(19 - at, 'b') + '"';
            EXPECT_NE(zumJsonLib::MustMarshalToString(demo).find(want), std::string::npos)
                << "at " << at << ": " << written;
        }
    }
}

TEST(MustUnmarshalFromString, RoundTripsAWrittenRecord) {
    // 1LL << 40 is 1099511627776, which does not fit in 32 bits, so a count narrowed on the way
    // would come back different.
    Demo demo{"vmnm://?ip=1&k=<&>", "\xE2\x80\xA8 name \"q\"", true, true, 1LL << 40};
    Demo back = Parse(zumJsonLib::MustMarshalToString(demo));
    EXPECT_EQ(back.ManagerKey, demo.ManagerKey);
    EXPECT_EQ(back.NodeName, demo.NodeName);
    EXPECT_EQ(back.Public, demo.Public);
    EXPECT_EQ(back.IsSelected, demo.IsSelected);
    EXPECT_EQ(back.Count, demo.Count);
}

TEST(MustUnmarshalFromString, MatchesNamesWithoutRegardToCaseAndIgnoresUnknownMembers) {
    // Extra holds an array with an object inside, so skipping it means passing over a whole nested
    // value; isSelected comes after it and shows that reading went on at the right place.
    Demo demo = Parse(
        R"({"managerkey":"m","NODENAME":"n","public":true,"Extra":[1,{"x":2}],"isSelected":true})");
    EXPECT_EQ(demo.ManagerKey, "m");
    EXPECT_EQ(demo.NodeName, "n");
    EXPECT_TRUE(demo.Public);
    EXPECT_TRUE(demo.IsSelected);
}

TEST(MustUnmarshalFromString, MissingAndNullMembersLeaveFieldsAlone) {
    // The kept fields hold values other than their defaults, so a reader that reset the record
    // first would be caught. IsSelected starts false and is the one member the text really sets.
    Demo demo{"keep", "keep", true, false, 7};
    zumJsonLib::MustUnmarshalFromString(R"({"NodeName":null,"IsSelected":true})", demo);
    EXPECT_EQ(demo.ManagerKey, "keep");
    EXPECT_EQ(demo.NodeName, "keep");
    EXPECT_TRUE(demo.Public);
    EXPECT_TRUE(demo.IsSelected);
    EXPECT_EQ(demo.Count, 7);

    // A bare null for the whole text, even with spaces around it, is accepted and changes nothing.
    zumJsonLib::MustUnmarshalFromString(" null ", demo);
    EXPECT_EQ(demo.ManagerKey, "keep");
}

TEST(MustUnmarshalFromString, RepeatedMemberLastValueWins) {
    EXPECT_EQ(Parse(R"({"NodeName":"a","NodeName":"b"})").NodeName, "b");
}

TEST(MustUnmarshalFromString, ThrowsOnBadText) {
    // Covers texts that are empty or cut short, a top level that is not an object, values of the
    // wrong kind, text after a member, and invalid UTF-8. 1.5 is no integer, and
    // 18446744073709551615 is 2^64 - 1, above the int64_t maximum of 9223372036854775807.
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
        // Only zumErr::Error is caught: another exception type would leave the test body and fail
        // the test. The message must begin with the name of the function that was called.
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
    // Starts true, unlike On, so a text saying false has to be really applied; a reader that
    // skipped this member would leave true behind.
    bool Off = true;
    // Compares member by member, so a single EXPECT_EQ on two records covers each field, including
    // any added later.
    bool operator==(const Flags&) const = default;
};

// Key, Name, On, Off is also the order in the hand-written texts below; changing it here turns
// those into reordered texts, which are read but no longer test the written form.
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
    // The written form comes first; the others depart from it at some point: a member missing at
    // the end, a repeated one, a surrogate pair, other letter case, null, trailing text and a
    // number for a string. Several differ only after the first members, when a reader working in
    // place may already have stored something.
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
        // Default-constructed, as the function's name asks: unlike viaCopy it is filled directly,
        // so it must not hold earlier values that the caller wants to keep.
        Flags inPlace;
        std::string inPlaceError;
        try {
            zumJsonLib::MustUnmarshalIntoNew(text, inPlace);
        } catch (const zumErr::Error& e) {
            inPlaceError = e.Text();
        }
        EXPECT_EQ(inPlaceError, copyError) << text;
        // Records are compared only after a successful read. What inPlace holds after an error is
        // left open, so callers must not rely on it.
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
        // Offsets 0 to 39 go through several groups of 8, 16 or 32 bytes, so the special bytes
        // meet every position in such a group and also straddle its edges.
        for (size_t at = 0; at < 40; ++at) {
            const std::string name = std::string(at, 'a') + special + std::string(39 - at, 'b');
            // Key has the special bytes a second time at its very end, right before the closing
            // quote. On alternates with the offset, so both flag spellings follow the strings.
            const Flags want{name + special, name, at % 2 == 0, true};
            Flags got;
            zumJsonLib::MustUnmarshalFromString(zumJsonLib::MustMarshalToString(want), got);
            EXPECT_EQ(got, want) << "at " << at;
        }
    }
    // The writer would escape 0x1f, so this text is put together by hand. A raw control byte in a
    // string is an error, and it must be noticed at each offset rather than copied.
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
    // Key, Name and On differ from the values in the texts, so even one member stored before the
    // fault was found would show in the comparison below.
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

namespace {

// The node record's fields, in its order: strings and flags only, so that its
// written form is read by the canonical reader.
struct Node {
    // Strings and flags alternate in groups, so the reader has to switch between the two kinds
    // several times. SampleNode and the short record further down fill the members by position.
    std::string ManagerKey;
    std::string NodeKey;
    std::string NodeName;
    std::string NodeIp;
    bool Public = false;
    bool Active = false;
    std::string UpdateTime;
    std::string CreateTime;
    bool IsSelected = false;
    bool operator==(const Node&) const = default;
};

// The cases below cut and replace pieces of the written form and depend on this order: Public
// directly before Active, ManagerKey first and IsSelected last.
constexpr auto JsonFields(zumJsonLib::RecordTag<Node>) {
    return std::tuple{zumJsonLib::Field{"ManagerKey", &Node::ManagerKey},
                      zumJsonLib::Field{"NodeKey", &Node::NodeKey},
                      zumJsonLib::Field{"NodeName", &Node::NodeName},
                      zumJsonLib::Field{"NodeIp", &Node::NodeIp},
                      zumJsonLib::Field{"Public", &Node::Public},
                      zumJsonLib::Field{"Active", &Node::Active},
                      zumJsonLib::Field{"UpdateTime", &Node::UpdateTime},
                      zumJsonLib::Field{"CreateTime", &Node::CreateTime},
                      zumJsonLib::Field{"IsSelected", &Node::IsSelected}};
}

// ManagerKey contains an &, so the written form has at least one escape, and the flags give both
// true and false. "Provider node 12" occurs once and is the piece most string cases replace;
// changing it here means changing it there.
Node SampleNode() {
    return Node{"vmnm://?ip=203.0.113.7&k=ruSwzsYxq4sWdtAyl2Xt_qj_zQPJWuSUU1jqwAJIs60",
                "vmvpn://203.0.113.7:443?k=" + std::string(64, 'n'),
                "Provider node 12",
                "203.0.113.7",
                true,
                false,
                "2024-05-01 12:00:00",
                "2024-04-01 09:30:00",
                true};
}

// What a record read through MustUnmarshalIntoNew (the canonical reader
// first) and through the general reader alone come to: the record, or the
// error's text.
struct Outcome {
    // Holds what was read, and counts only while error is empty; after a failure it may have been
    // partly filled.
    Node node;
    std::string error;
};

Outcome ReadNew(std::string_view text) {
    Outcome out;
    try {
        // Errors become text instead of leaving the function, so a failed read can be compared
        // like a successful one.
        zumJsonLib::MustUnmarshalIntoNew(text, out.node);
    } catch (const zumErr::Error& e) {
        out.error = e.Text();
    }
    return out;
}

Outcome ReadGeneral(std::string_view text) {
    Outcome out;
    try {
        // Calls the document-based reader directly, without an attempt by the canonical one; its
        // result is the reference for the comparisons.
        zumJsonLib::detail::MustUnmarshalDocument(text, out.node);
    } catch (const zumErr::Error& e) {
        out.error = e.Text();
    }
    return out;
}

// Both readers give the same record, or fail with the same text.
void ExpectSameAsGeneral(std::string_view text, const std::string& what) {
    // The two reads use separate new records, so neither can hide or repair what the other did.
    // Error texts are compared first; the records matter only when the general reader succeeded.
    Outcome fast = ReadNew(text);
    Outcome general = ReadGeneral(text);
    EXPECT_EQ(fast.error, general.error) << what << ": " << text;
    if (general.error.empty()) {
        EXPECT_EQ(fast.node, general.node) << what << ": " << text;
    }
}

// Whether the canonical reader alone takes the text.
bool ReadCanonically(std::string_view text) {
    // False means only that the canonical reader declined. It does not say that the text is wrong:
    // a reordered but valid record gives false as well.
    Node node;
    return zumJsonLib::detail::ReadCanonicalOver(text, node);
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
    size_t at = text.find(from);
    // A piece that is not found fails the test; otherwise a case could quietly check the unchanged
    // text. The text is then returned as it is, because replace at npos would throw. Only the
    // first occurrence is replaced.
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

}  // namespace

// The cases where the canonical reader could part from the general one: it
// takes only the writer's own form and must hand everything else over, and
// what it takes it must read exactly as the general reader does.
TEST(CanonicalReader, TakesOnlyTheWrittenFormAndReadsItAsTheGeneralReaderDoes) {
    const std::string written = zumJsonLib::MustMarshalToString(SampleNode());
    ASSERT_TRUE(written.starts_with(R"({"ManagerKey":"vmnm://?ip=203.0.113.7\u0026k=)")) << written;
    struct Case {
        const char* what;
        std::string text;
        bool canonical;  // taken by the canonical reader
    };
    const std::vector<Case> cases = {
        {"written form", written, true},
        {"written form without escapes", Replaced(written, R"(\u0026)", "&"), true},
        {"empty strings", zumJsonLib::MustMarshalToString(Node{}), true},
        {"two members swapped",
         Replaced(Replaced(written, R"("Public":true,"Active":false)", "@"), "@",
                  R"("Active":false,"Public":true)"),
         false},
        {"first member moved last",
         R"({"NodeKey":"k","NodeName":"n","NodeIp":"i","Public":true,"Active":false,)"
         R"("UpdateTime":"u","CreateTime":"c","IsSelected":true,"ManagerKey":"m"})",
         false},
        {"member missing", Replaced(written, R"("Active":false,)", ""), false},
        {"last member missing", Replaced(written, R"(,"IsSelected":true)", ""), false},
        {"extra member at the end",
         Replaced(written, R"("IsSelected":true})", R"("IsSelected":true,"More":"x"})"), false},
        {"extra member between",
         Replaced(written, R"("NodeIp")", R"("Extra":[1,{"a":"b"}],"NodeIp")"), false},
        {"member repeated",
         Replaced(written, R"("IsSelected":true})", R"("IsSelected":true,"NodeName":"again"})"),
         false},
        {"name in another case", Replaced(written, R"("NodeName")", R"("nodename")"), false},
        {"name with an escape", Replaced(written, R"("NodeName")", R"("Node\u004eame")"), false},
        {"white space after a colon", Replaced(written, R"("NodeIp":")", R"("NodeIp": ")"), false},
        {"white space around the text", " " + written + "\n", false},
        {"null value", Replaced(written, R"("Active":false)", R"("Active":null)"), false},
        {"number for a string", Replaced(written, R"("NodeIp":"203.0.113.7")", R"("NodeIp":7)"),
         false},
        {"string for a flag", Replaced(written, R"("Public":true)", R"("Public":"true")"), false},
        {"flag spelt in capitals", Replaced(written, R"("Public":true)", R"("Public":True)"),
         false},
        {"flag cut short", Replaced(written, R"("Active":false)", R"("Active":fals)"), false},
        {"text after the record", written + "x", false},
        {"second record after it", written + written, false},
        {"closing brace missing", written.substr(0, written.size() - 1), false},
        {"null", "null", false},
        {"empty object", "{}", false},
        {"array", "[]", false},
        {"every short escape", Replaced(written, "Provider node 12", R"(q\"b\\s\/b\bf\fn\nr\rt\t)"),
         true},
        {"unicode escapes in both cases and all lengths",
         Replaced(written, "Provider node 12",
                  R"(\u0000\u001F\u007f\u00e9\u00C9\u07ff\u0800\uFFFF\u2028)"),
         true},
        {"surrogate pair escape", Replaced(written, "Provider node 12", R"(\ud83d\ude00)"), false},
        {"lone high surrogate", Replaced(written, "Provider node 12", R"(a\ud83db)"), false},
        {"lone low surrogate", Replaced(written, "Provider node 12", R"(a\ude00b)"), false},
        {"escape of a character that has none", Replaced(written, "Provider node 12", R"(\a)"),
         false},
        {"unicode escape of three digits", Replaced(written, "Provider node 12", R"(\u12g4)"),
         false},
        {"backslash before the closing quote",
         Replaced(written, R"("Provider node 12")", R"("Provider node 12\")"), false},
        {"raw control byte", Replaced(written, "Provider node 12", "a\x01z"), false},
        {"raw tab", Replaced(written, "Provider node 12", "a\tz"), false},
        {"raw DEL", Replaced(written, "Provider node 12", "a\x7fz"), true},
        {"raw line separator", Replaced(written, "Provider node 12", "a\xE2\x80\xA8z"), true},
        {"valid UTF-8 of every length",
         Replaced(written, "Provider node 12",
                  "\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"),
         true},
        {"lone continuation byte", Replaced(written, "Provider node 12", "a\x80z"), false},
        {"overlong encoding", Replaced(written, "Provider node 12", "a\xC0\x80z"), false},
        {"encoded surrogate", Replaced(written, "Provider node 12", "a\xED\xA0\x80z"), false},
        {"above U+10FFFF", Replaced(written, "Provider node 12", "a\xF4\x90\x80\x80z"), false},
        {"sequence cut by the quote", Replaced(written, "Provider node 12", "a\xE6\x9D"), false},
        {"0xFF byte", Replaced(written, "Provider node 12", "\xFF"), false},
        {"long value with escapes at both ends",
         Replaced(written, "Provider node 12",
                  R"(\u003c)" + std::string(300, 'x') + R"(\n\u00e9)" + std::string(40, 'y') +
                      R"(\u003e)"),
         true},
    };
    for (const auto& c : cases) {
        // Two separate checks: whether the canonical reader takes the text, and whether the full
        // read agrees with the general reader. The second also covers declined texts, where
        // handing over must not change the result.
        EXPECT_EQ(ReadCanonically(c.text), c.canonical) << c.what;
        ExpectSameAsGeneral(c.text, c.what);
    }
}

// Every cut of the written form, and every byte of it changed into another,
// reads as the general reader reads it.
TEST(CanonicalReader, EveryCutAndEveryChangedByteReadsAsTheGeneralReaderReadsIt) {
    Node node = SampleNode();
    node.NodeName = "n\xC3\xA9 \"q\" <&>\t\xF0\x9F\x98\x80";
    const std::string written = zumJsonLib::MustMarshalToString(node);
    // Runs from the empty text to one byte short of the whole. Each of these lacks at least the
    // closing brace, so none may be taken canonically.
    for (size_t size = 0; size < written.size(); ++size) {
        EXPECT_FALSE(ReadCanonically(written.substr(0, size))) << size;
        ExpectSameAsGeneral(written.substr(0, size), "cut at " + std::to_string(size));
    }
    // The literal has 14 characters; the length of 15 adds its terminating zero, so a zero byte is
    // tried as well.
    const std::string replacements = std::string("\"\\,:{}a0 \x01\x7f\x80\xC3\xFF", 15);
    for (size_t at = 0; at < written.size(); ++at) {
        for (char c : replacements) {
            std::string changed = written;
            // Putting in the same byte would only repeat the unchanged text.
            if (changed[at] == c) continue;
            changed[at] = c;
            // Nothing is said about which reader takes the text: a changed letter inside a string
            // still leaves a valid written form, while a changed quote or brace mostly does not.
            ExpectSameAsGeneral(changed, "byte " + std::to_string(at));
        }
    }
}

// The node list decodes each stored record over the one before (its strings
// keep their room): longer and shorter values, escaped or not, leave nothing
// of the record before behind.
TEST(CanonicalReader, ReadingOverAnEarlierRecordGivesWhatANewRecordGets) {
    Node longOne = SampleNode();
    longOne.NodeName = std::string(200, 'L') + "&";
    longOne.ManagerKey += std::string(100, 'k');
    // Has empty strings where the long records have text, and each flag is the opposite of
    // SampleNode's, so any value that was not overwritten shows.
    Node shortOne{"m&", "k", "", "1.2.3.4", false, true, "u", "", false};
    Node escaped = SampleNode();
    escaped.NodeKey = "\"" + std::string(30, 'e') + "\n\xC3\xA9";
    // Declared outside the loop on purpose: each round reads over what the round before left.
    Node reused;
    // Long before short shows remains of old text, short before long shows growth, and the empty
    // record between two filled ones shows that empty strings really clear.
    for (const Node& want : {longOne, shortOne, escaped, longOne, Node{}, shortOne}) {
        const std::string text = zumJsonLib::MustMarshalToString(want);
        // Stops at a refusal, because the next rounds would otherwise start from a record in an
        // unknown state.
        ASSERT_TRUE(zumJsonLib::detail::ReadCanonicalOver(text, reused)) << text;
        EXPECT_EQ(reused, want) << text;
        EXPECT_EQ(ReadNew(text).node, want) << text;
    }
}
