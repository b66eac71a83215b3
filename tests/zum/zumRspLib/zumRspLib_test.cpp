/*
 * Pins the byte layout that Writer produces and Reader accepts: integers as 8 little-endian bytes
 * on an 8-byte boundary, texts as such a length followed by their bytes, and flags as a single
 * unaligned byte. Most tests write values, take the finished block over through HandBack into a
 * HandedBlock that frees it, and then compare bytes or read the values back. The block holds no
 * type marks, so reads have to follow the order of the writes. The remaining tests give Reader cut
 * or inconsistent blocks and expect zumErr::Error instead of a read past the end.
 */
#include "zumRspLib/zumRspLib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A block handed back by a writer, freed the way a foreign caller frees it.
struct HandedBlock {
    uint8_t* data = nullptr;
    int64_t size = 0;
    HandedBlock() = default;
    // size becomes the allocated size of the block, not the number of bytes written; tests that
    // need the latter ask Pos() before handing back.
    explicit HandedBlock(zumRspLib::Writer& w) { w.HandBack(&data, &size); }
    // Copying is disabled because two owners would free the same block twice.
    HandedBlock(const HandedBlock&) = delete;
    HandedBlock& operator=(const HandedBlock&) = delete;
    ~HandedBlock() { std::free(data); }
    // n must not exceed size. Tests pass the written length, since the bytes behind it are not
    // part of the result.
    Bytes Prefix(size_t n) const { return Bytes(data, data + n); }
};

// Builds the expected bytes by shifting, so the result does not depend on the byte order of the
// host. The cast to unsigned gives the two's complement pattern: -2 becomes FE followed by seven
// FF.
Bytes Le64(int64_t v) {
    Bytes out;
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Text(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// Returns the message so that its exact wording can be compared. An exception of another type is
// not caught and fails the calling test.
std::string ReadTextError(const Bytes& block) {
    zumRspLib::Reader r(block.data(), static_cast<int64_t>(block.size()));
    try {
        r.ReadStringUTF8();
    } catch (const zumErr::Error& e) {
        return e.Text();
    }
    return "no error";
}

}  // namespace

TEST(RspLayout, TwoTextsAlignTheSecondToEight) {
    zumRspLib::Writer w;
    w.WriteStringUTF8("ab");
    w.WriteStringUTF8("xyz");
    // The first length takes 0 to 7 and "ab" 8 and 9; the second length starts at the next
    // multiple of 8, 16, and "xyz" ends at 27. The six skipped bytes must be zero, so no old heap
    // content leaves with the block.
    ASSERT_EQ(w.Pos(), 27u);
    HandedBlock b(w);
    Bytes skipped(6, 0);
    EXPECT_EQ(b.Prefix(27), Cat({Le64(2), Text("ab"), skipped, Le64(3), Text("xyz")}));
}

TEST(RspLayout, FlagFollowsTextWithoutAlignment) {
    zumRspLib::Writer w;
    w.WriteStringUTF8("ab");
    w.WriteBool(true);
    // 8 bytes of length and 2 of text put the flag at offset 10.
    ASSERT_EQ(w.Pos(), 11u);
    HandedBlock b(w);
    EXPECT_EQ(b.Prefix(11), Cat({Le64(2), Text("ab"), {1}}));
}

TEST(RspLayout, EmptyTextIsJustItsLength) {
    zumRspLib::Writer w;
    w.WriteStringUTF8("");
    w.WriteStringUTF8("xyz");
    w.WriteBool(false);
    // The empty text ends at 8, which is already aligned, so the next length follows without a
    // gap: 8 + 8 + 3 + 1 = 20.
    ASSERT_EQ(w.Pos(), 20u);
    HandedBlock b(w);
    EXPECT_EQ(b.Prefix(20), Cat({Le64(0), Le64(3), Text("xyz"), {0}}));
}

TEST(RspLayout, IntegersAreLittleEndianTwosComplementAndAligned) {
    zumRspLib::Writer w;
    w.WriteBool(true);
    w.WriteInt(0x0102030405060708);
    w.WriteInt(-2);
    // The flag at 0 is followed by seven zero bytes, and the integers sit at 8 and 16.
    ASSERT_EQ(w.Pos(), 24u);
    HandedBlock b(w);
    EXPECT_EQ(b.Prefix(24), Cat({{1, 0, 0, 0, 0, 0, 0, 0},
                                 {8, 7, 6, 5, 4, 3, 2, 1},
                                 {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}));
}

struct GrowthCase {
    size_t adoptedSize;  // 0: a fresh writer
    size_t textLength;
    int64_t expectedSize;
};

class RspGrowth : public testing::TestWithParam<GrowthCase> {};

// The need is 8 bytes of length plus the text. With 32 adopted bytes and a text of 100, 108 + 64 =
// 172, so 64 doubles to 256. With 300 and 400, 408 + 64 = 472 and one doubling gives 600. With 128
// and 100, the 108 bytes fit and the block stays as it is.
TEST_P(RspGrowth, DoublesUntilNeedPlusHeadroomFits) {
    const GrowthCase& c = GetParam();
    // The block must come from malloc, because the writer takes ownership and HandedBlock later
    // releases the result with free.
    uint8_t* adopted = c.adoptedSize ? static_cast<uint8_t*>(std::malloc(c.adoptedSize)) : nullptr;
    zumRspLib::Writer w(adopted, static_cast<int64_t>(c.adoptedSize));
    w.WriteStringUTF8(std::string(c.textLength, 'q'));
    HandedBlock b(w);
    EXPECT_EQ(b.size, c.expectedSize);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RspGrowth,
    testing::Values(GrowthCase{0, 0, 128},       // 8 + 64 = 72 -> 128
                    GrowthCase{0, 57, 256},      // 65 + 64 = 129 -> 256
                    GrowthCase{0, 56, 128},      // 64 + 64 = 128 exactly
                    GrowthCase{32, 100, 256},    // small blocks restart from 64
                    GrowthCase{128, 100, 128},   // fits: no growth, no headroom rule
                    GrowthCase{300, 400, 600}),  // large blocks double from their size
    [](const testing::TestParamInfo<GrowthCase>& info) {
        // GoogleTest requires unique names made of letters, digits and underscores; both sizes are
        // needed to tell the rows apart, as in Adopt0Text57.
        return "Adopt" + std::to_string(info.param.adoptedSize) + "Text" +
               std::to_string(info.param.textLength);
    });

TEST(RspGrowthData, EarlierValuesKeepTheirOffsetsAcrossGrowth) {
    zumRspLib::Writer w;
    w.WriteStringUTF8("first");
    w.WriteBool(true);
    std::string big(5000, 'z');
    w.WriteStringUTF8(big);
    HandedBlock b(w);
    // "first" and the flag end at 14, the next length starts at 16 and the big text ends at 5024.
    // With 64 bytes of headroom that is 5088, and the next power of two is 8192.
    EXPECT_EQ(b.size, 8192);
    zumRspLib::Reader r(b.data, b.size);
    EXPECT_EQ(r.ReadStringUTF8(), "first");
    EXPECT_TRUE(r.ReadBool());
    EXPECT_EQ(r.ReadStringUTF8(), big);
}

TEST(RspReserve, ReservedRoomIsAllocatedOnceAndGivesTheSameBytes) {
    zumRspLib::Writer plain;
    zumRspLib::Writer reserved;
    reserved.Reserve(5000);
    for (int i = 0; i < 50; ++i) {
        // Both writers get the same values, so a difference in the bytes can come from the
        // reservation alone.
        for (zumRspLib::Writer* w : {&plain, &reserved}) {
            w->WriteStringUTF8(std::string(static_cast<size_t>(i), 'r'));
            w->WriteBool(i % 2 == 0);
            w->WriteInt(-i);
        }
    }
    ASSERT_EQ(reserved.Pos(), plain.Pos());
    // The values end at 2256, well inside the reservation. If they outgrew it, the exact size
    // expected below would no longer hold.
    ASSERT_LE(reserved.Pos(), 5000u);
    const size_t used = plain.Pos();
    HandedBlock a(plain);
    HandedBlock b(reserved);
    EXPECT_EQ(b.size, 5000 + 64);  // the reservation and the headroom, no doubling
    EXPECT_EQ(b.Prefix(used), a.Prefix(used));
}

TEST(RspPlaceholder, CountSetAfterWhatItCountsLandsInItsPlace) {
    zumRspLib::Writer w;
    w.WriteBool(true);
    w.WriteInt(0);
    w.WriteStringUTF8("one");
    // The flag pushes the placeholder to offset 8. The text after it starts at 16 and ends at 27,
    // and must not be touched when the count is filled in.
    w.SetIntAt(8, 1);
    HandedBlock b(w);
    EXPECT_EQ(b.Prefix(27), Cat({{1}, Bytes(7, 0), Le64(1), Le64(3), Text("one")}));
}

TEST(RspPlaceholder, SetIntAtRefusesAPlaceThatHoldsNoInteger) {
    zumRspLib::Writer w;
    w.WriteInt(5);
    w.WriteBool(true);
    // Nine bytes are written: the integer at 0 to 7 and the flag at 8. Offset 1 is not aligned, 8
    // is aligned but has one written byte, and 16 lies past the end.
    for (size_t at : {size_t{1}, size_t{8}, size_t{16}})
        EXPECT_THROW(w.SetIntAt(at, 0), zumErr::Error) << at;
    EXPECT_NO_THROW(w.SetIntAt(0, 6));
}

TEST(RspPlaceholder, WritingAfterTruncateMatchesNeverHavingWrittenPastIt) {
    zumRspLib::Writer kept;
    kept.WriteInt(7);
    kept.WriteStringUTF8("keep");
    zumRspLib::Writer cut;
    cut.WriteInt(7);
    cut.WriteStringUTF8("keep");
    cut.WriteBool(true);
    cut.WriteStringUTF8(std::string(500, 'd'));
    // Goes back from the long text to offset 20. The block has grown by then, so the two writers
    // may hand back different sizes and the test compares the written bytes alone.
    cut.Truncate(kept.Pos());
    // Truncate cannot move forward over bytes that were not written. The refused call must also
    // leave the position alone, or the later comparison of Pos would fail.
    EXPECT_THROW(cut.Truncate(kept.Pos() + 1), zumErr::Error);
    for (zumRspLib::Writer* w : {&kept, &cut}) {
        w->WriteBool(false);
        w->WriteStringUTF8("after");
    }
    ASSERT_EQ(cut.Pos(), kept.Pos());
    const size_t used = kept.Pos();
    HandedBlock a(kept);
    HandedBlock b(cut);
    EXPECT_EQ(b.Prefix(used), a.Prefix(used));
}

TEST(RspHandBack, UnwrittenWriterHandsBackA64ByteBlock) {
    zumRspLib::Writer w;
    HandedBlock b(w);
    // Even without a write the caller gets a real block that it can free.
    EXPECT_NE(b.data, nullptr);
    EXPECT_EQ(b.size, 64);
}

TEST(RspHandBack, ResultOverwritesTheAdoptedArgumentBlockFromItsStart) {
    zumRspLib::Writer args;
    args.WriteStringUTF8("a server key text");
    args.WriteStringUTF8("a new name");
    HandedBlock in(args);

    // The writer adopts the block and starts at offset 0, over the old arguments. The block is 128
    // bytes because the first text needed 8 + 17 + 64 = 89; the second ends at 50 and fits.
    zumRspLib::Writer result(in.data, in.size);
    // Without this, in and out would both free the same block.
    in.data = nullptr;  // the writer owns it now
    result.WriteStringUTF8("");
    HandedBlock out(result);
    EXPECT_EQ(out.size, 128);  // the whole block, not the 8 bytes written
    EXPECT_EQ(out.Prefix(8), Le64(0));
}

TEST(RspHandBack, RefusesAnInconsistentBlock) {
    EXPECT_THROW(zumRspLib::Writer(nullptr, 16), zumErr::Error);
    // This byte lives on the stack, so the writer has to refuse the size before it treats the
    // pointer as a block of its own to free.
    uint8_t byte = 0;
    EXPECT_THROW(zumRspLib::Writer(&byte, -1), zumErr::Error);
}

TEST(RspFlag, OnlyByteOneReadsAsOn) {
    // Five flags in a row, read from neighbouring bytes. A plain non-zero test would wrongly
    // accept 2, FF and 81.
    Bytes block = {0, 1, 2, 0xFF, 0x81};
    zumRspLib::Reader r(block.data(), static_cast<int64_t>(block.size()));
    EXPECT_FALSE(r.ReadBool());
    EXPECT_TRUE(r.ReadBool());
    EXPECT_FALSE(r.ReadBool());
    EXPECT_FALSE(r.ReadBool());
    EXPECT_FALSE(r.ReadBool());
}

TEST(RspRoundTrip, TextViewPointsIntoTheBlock) {
    zumRspLib::Writer w;
    w.WriteBool(true);
    w.WriteStringUTF8(std::string("a\0b", 3));
    HandedBlock b(w);
    zumRspLib::Reader r(b.data, b.size);
    r.ReadBool();
    std::string_view text = r.ReadStringUTF8View();
    EXPECT_EQ(text, std::string_view("a\0b", 3));
    // The flag takes offset 0, the length 8 to 15, and the text starts at 16. The view is not a
    // copy, so it is valid only while b holds the block.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(text.data()), b.data + 16);
}

TEST(RspRoundTrip, NonAsciiAndEmbeddedNulTextsComeBackUnchanged) {
    const std::vector<std::string> texts = {"节点一号", "🚀 node ✓", std::string("a\0b", 3), "",
                                            "\xC3\xA9t\xC3\xA9"};
    zumRspLib::Writer w;
    for (const auto& t : texts) {
        w.WriteStringUTF8(t);
        // The flag after each text leaves an odd amount behind it, so the reader has to skip the
        // same padding that the writer put in.
        w.WriteBool(true);
    }
    w.WriteInt(std::numeric_limits<int64_t>::min());
    HandedBlock b(w);
    zumRspLib::Reader r(b.data, b.size);
    for (const auto& t : texts) {
        EXPECT_EQ(r.ReadStringUTF8(), t);
        EXPECT_TRUE(r.ReadBool());
    }
    EXPECT_EQ(r.ReadInt(), std::numeric_limits<int64_t>::min());
}

// Every read must stay inside the handed size. The blocks below are exact-size
// heap copies, so an over-read shows up under AddressSanitizer.
TEST(RspHostile, EveryTruncationOfAValidBlockFailsFast) {
    zumRspLib::Writer w;
    w.WriteStringUTF8("hello");
    w.WriteBool(true);
    w.WriteInt(42);
    size_t used = w.Pos();
    HandedBlock b(w);
    // The full block is 24 bytes. Below 13 the text fails, at 13 the flag, and from 14 to 23 the
    // integer, so one of the three reads throws at each length.
    for (size_t n = 0; n < used; ++n) {
        Bytes cut = b.Prefix(n);
        cut.shrink_to_fit();
        zumRspLib::Reader r(cut.data(), static_cast<int64_t>(n));
        EXPECT_THROW(
            {
                r.ReadStringUTF8();
                r.ReadBool();
                r.ReadInt();
            },
            zumErr::Error)
            << "prefix of " << n << " bytes";
    }
}

TEST(RspHostile, LengthsThatDoNotFitTheBlockAreRefused) {
    // Eight bytes follow the length, so 9 is one too many. The largest value would overflow if it
    // were added to the offset before comparing, and the negative ones would become huge if they
    // were cast to unsigned unchecked.
    const std::vector<int64_t> lengths = {-1, std::numeric_limits<int64_t>::min(), 9,
                                          std::numeric_limits<int64_t>::max()};
    for (int64_t length : lengths) {
        Bytes block = Cat({Le64(length), Text("12345678")});
        zumRspLib::Reader r(block.data(), static_cast<int64_t>(block.size()));
        EXPECT_THROW(r.ReadStringUTF8(), zumErr::Error) << length;
    }
}

TEST(RspHostile, ErrorsSayWhatRanPastTheBlock) {
    // The length claims 5 bytes, but 2 remain behind offset 8 in a block of 10. A negative length
    // is reported at the offset of the length itself, and a block of 3 bytes fails before any
    // length is known.
    EXPECT_EQ(ReadTextError(Cat({Le64(5), Text("ab")})),
              "[zumRspLib.Reader] text needs 5 bytes at offset 8 but the block has 10");
    EXPECT_EQ(ReadTextError(Le64(-3)), "[zumRspLib.Reader] negative text length -3 at offset 0");
    EXPECT_EQ(ReadTextError(Bytes{1, 0, 0}),
              "[zumRspLib.Reader] text length needs 8 bytes at offset 0 but the block has 3");
}

TEST(RspHostile, AlignmentPastTheEndIsNotARead) {
    // A flag at the end, then a text whose aligned start lies beyond the block.
    Bytes block = Cat({Le64(1), Text("a"), {1}});
    zumRspLib::Reader r(block.data(), static_cast<int64_t>(block.size()));
    EXPECT_EQ(r.ReadStringUTF8(), "a");
    EXPECT_TRUE(r.ReadBool());
    // The flag ends at 10, the end of the block, and the next text would start at 16. Computing
    // the bytes left as 10 - 16 in unsigned arithmetic would wrap to a huge number, so the bound
    // must be checked without it.
    EXPECT_THROW(r.ReadStringUTF8(), zumErr::Error);
    EXPECT_THROW(r.ReadBool(), zumErr::Error);
}

TEST(RspHostile, InconsistentBlocksAreRefusedUpFront) {
    EXPECT_THROW(zumRspLib::Reader(nullptr, 8), zumErr::Error);
    uint8_t byte = 1;
    EXPECT_THROW(zumRspLib::Reader(&byte, -8), zumErr::Error);
    // A null pointer is accepted with size 0, as an empty block; the first read then fails.
    zumRspLib::Reader empty(nullptr, 0);
    EXPECT_THROW(empty.ReadBool(), zumErr::Error);
}
