/*
 * Pins the byte layout of a sealed file and the way opening one fails. The damage tests seal a
 * short text with MustSeal at a cheap scrypt cost, change or cut the bytes, and compare the
 * Failure that Open gives back. The offset constants describe the whole header, so a change in the
 * size of one field moves the constants after it and the expectations built on them. Which Failure
 * a damaged byte gives depends on the field it lies in, as the flip test spells out.
 */
#include "zumSealedFile/zumSealedFile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using zumSealedFile::Failure;
using zumSealedFile::KdfParams;

namespace {

// Cheap enough for many opens; the format is the same at any cost.
constexpr KdfParams kQuick{10, 8, 1};
constexpr std::string_view kPassphrase = "correct horse battery";

// Where the fields of a version-1 file lie, by offset.
constexpr size_t kVersionAt = 8;
constexpr size_t kKdfNameAt = 10;  // length byte, then "scrypt"
// The name field ends at 10 + 1 + 6 = 17. Log2N takes one byte, then R and P take 4 bytes each,
// lowest byte first, which leads to 26.
constexpr size_t kLog2NAt = 17;
constexpr size_t kSaltAt = 26;  // length byte, then 16 bytes
constexpr size_t kCipherNameAt = 43;
constexpr size_t kNonceAt = 55;
// A length byte and 12 nonce bytes: 55 + 1 + 12 = 68. The check value is laid out the same way
// with 16 bytes, so the next field starts at 85.
constexpr size_t kCheckAt = 68;
constexpr size_t kLengthAt = 85;
// The 8-byte content length ends at 85 + 8 = 93. The sealed content is as long as the plain one,
// and 16 more bytes follow it.
constexpr size_t kContentAt = 93;

// There is no default case, so a compiler can warn when a new Failure has no name here; a value
// outside the list gives "?".
const char* Name(Failure f) {
    switch (f) {
        case Failure::None:
            return "None";
        case Failure::Empty:
            return "Empty";
        case Failure::NotOurs:
            return "NotOurs";
        case Failure::UnknownVersion:
            return "UnknownVersion";
        case Failure::UnsupportedSettings:
            return "UnsupportedSettings";
        case Failure::Truncated:
            return "Truncated";
        case Failure::Damaged:
            return "Damaged";
        case Failure::WrongPassphrase:
            return "WrongPassphrase";
        case Failure::CryptoFailure:
            return "CryptoFailure";
    }
    return "?";
}

Failure OpenResult(const std::string& file, std::string_view passphrase = kPassphrase) {
    return zumSealedFile::Open(file, passphrase).Result;
}

}  // namespace

TEST(SealedFile, OpensWhatItSealedWhateverTheContent) {
    // The explicit length 10 keeps the NUL and the text after it; without it the string would end
    // at "nul".
    const std::string contents[] = {"", "x", std::string("nul\0inside", 10),
                                    std::string(1 << 20, '\xa5')};
    for (const std::string& content : contents) {
        const std::string file = zumSealedFile::MustSeal(content, kPassphrase, kQuick);
        // For the 10-byte content this is 93 + 10 + 16 = 119.
        EXPECT_EQ(file.size(), kContentAt + content.size() + 16);
        zumSealedFile::Opened opened = zumSealedFile::Open(file, kPassphrase);
        EXPECT_EQ(opened.Result, Failure::None) << Name(opened.Result);
        EXPECT_EQ(opened.Content, content);
    }
    // An empty passphrase seals and opens like any other.
    EXPECT_EQ(zumSealedFile::Open(zumSealedFile::MustSeal("c", "", kQuick), "").Content, "c");
}

TEST(SealedFile, HeaderNamesItsSettingsAndNothingOfTheContentIsInTheClear) {
    const std::string content = "vmnm://?ip=192.0.2.7&k=secret-key-text node name";
    const std::string file = zumSealedFile::MustSeal(content, kPassphrase, KdfParams{11, 4, 2});

    EXPECT_EQ(file.substr(0, kVersionAt), "VMNMBKUP");
    EXPECT_EQ(file.substr(kVersionAt, 2), std::string("\x01\x00", 2));
    EXPECT_EQ(file.substr(kKdfNameAt, 7), "\x06scrypt");
    EXPECT_EQ(file.substr(kLog2NAt, 9), std::string("\x0b\x04\0\0\0\x02\0\0\0", 9));
    EXPECT_EQ(file[kSaltAt], '\x10');
    // The literal is split because a hex escape takes in every hex digit that follows, and the A
    // and E of the name would count as such.
    EXPECT_EQ(file.substr(kCipherNameAt, 12),
              "\x0b"
              "AES-256-GCM");
    EXPECT_EQ(file[kNonceAt], '\x0c');
    EXPECT_EQ(file[kCheckAt], '\x10');
    // The 48 bytes of content fit in the lowest byte of the length, so the other seven are zero. A
    // content of 256 bytes or more would need a different expectation.
    EXPECT_EQ(file.substr(kLengthAt, 8),
              std::string(1, char(content.size())) + std::string(7, '\0'));

    // The search is case-sensitive, so "vmnm" does not match the capitals that open the file.
    for (std::string_view piece : {"192.0.2.7", "secret", "node name", "vmnm"})
        EXPECT_EQ(file.find(piece), std::string::npos) << piece;
    zumSealedFile::HeaderRead read = zumSealedFile::ReadHeader(file);
    ASSERT_EQ(read.Result, Failure::None);
    EXPECT_EQ(read.Found.Kdf, (KdfParams{11, 4, 2}));
    // A fresh salt and nonce every time: the same content seals differently.
    const std::string again = zumSealedFile::MustSeal(content, kPassphrase, KdfParams{11, 4, 2});
    EXPECT_NE(again.substr(kSaltAt, 16), file.substr(kSaltAt, 16));
    EXPECT_NE(again.substr(kNonceAt, 13), file.substr(kNonceAt, 13));
    EXPECT_NE(again.substr(kContentAt), file.substr(kContentAt));
}

TEST(SealedFile, EveryCutOfAFileReadsAsTruncated) {
    const std::string file = zumSealedFile::MustSeal("some content", kPassphrase, kQuick);
    // Starts at 1 because a file of no bytes reads as Empty. The whole file has 93 + 12 + 16 = 121
    // bytes, so the longest cut lacks just the last one.
    for (size_t length = 1; length < file.size(); ++length) {
        EXPECT_EQ(OpenResult(file.substr(0, length)), Failure::Truncated) << "length " << length;
    }
}

TEST(SealedFile, EveryFlippedByteIsRefusedAndDamageIsToldFromAWrongPassphrase) {
    const std::string file = zumSealedFile::MustSeal("some content", kPassphrase, kQuick);
    // What a flip in each field reads as; the salt and the KDF settings feed
    // the key, so damage there looks like a wrong passphrase.
    auto expected = [&](size_t at) {
        if (at < kVersionAt) return Failure::NotOurs;
        if (at < kKdfNameAt) return Failure::UnknownVersion;
        if (at < kLog2NAt) return Failure::UnsupportedSettings;
        if (at < kSaltAt) return Failure::WrongPassphrase;  // or settings out of bounds
        if (at == kSaltAt) return Failure::Damaged;         // the salt's length
        if (at < kCipherNameAt) return Failure::WrongPassphrase;
        if (at < kNonceAt) return Failure::UnsupportedSettings;
        if (at < kCheckAt + 1) return Failure::Damaged;       // nonce and the lengths
        if (at < kLengthAt) return Failure::WrongPassphrase;  // the check value
        // The content has 12 bytes, an even number, so the flip makes the lowest length byte 13;
        // in the other seven a 0 becomes 1. The stated length therefore always exceeds what the
        // file holds.
        if (at < kContentAt) return Failure::Truncated;       // a longer content runs on
        return Failure::Damaged;
    };
    std::map<std::string, int> seen;
    for (size_t at = 0; at < file.size(); ++at) {
        std::string flipped = file;
        flipped[at] = char(flipped[at] ^ 0x01);
        const Failure got = OpenResult(flipped);
        ASSERT_NE(got, Failure::None) << "byte " << at;
        Failure want = expected(at);
        // A flipped setting may stay in bounds or leave them. Log2N 10 becomes 11, which is
        // allowed but derives another key, while P 1 becomes 0, which is refused. Either answer is
        // accepted for these nine bytes.
        if (at >= kLog2NAt && at < kSaltAt && got == Failure::UnsupportedSettings) want = got;
        // One side is turned into a std::string so that the texts are compared and not two
        // pointers.
        EXPECT_EQ(Name(got), std::string(Name(want))) << "byte " << at;
        ++seen[Name(got)];
    }
    // The table above gives 43: the salt's length byte, 13 bytes of nonce field, the check value's
    // length byte, and 12 + 16 bytes from the content on.
    EXPECT_GT(seen["Damaged"], 20);
}

TEST(SealedFile, RefusesWhatIsNotASealedFileOfThisVersion) {
    const std::string good = zumSealedFile::MustSeal("content", kPassphrase, kQuick);
    // Overwrites bytes in a copy and keeps the size, so the offsets of the later fields still hold
    // and each case differs from the good file in one place.
    auto with = [&](size_t at, std::string_view bytes) {
        std::string changed = good;
        changed.replace(at, bytes.size(), bytes);
        return changed;
    };
    // A short file that agrees with the opening mark so far, such as "VM", is Truncated, while
    // "hello" differs at its first byte and is NotOurs. The names put in, "argon2" and
    // "AES-128-GCM", are as long as the real ones, so the length bytes stay right and the name
    // itself is what gets refused.
    const struct {
        const char* name;
        std::string file;
        std::string_view passphrase;
        Failure want;
    } cases[] = {
        {"empty", "", kPassphrase, Failure::Empty},
        {"a zip archive", std::string("PK\x03\x04", 4) + std::string(200, '\0'), kPassphrase,
         Failure::NotOurs},
        {"text", "hello, this is a note\n", kPassphrase, Failure::NotOurs},
        {"a few bytes", "VM", kPassphrase, Failure::Truncated},
        {"version 2", with(kVersionAt, std::string("\x02\x00", 2)), kPassphrase,
         Failure::UnknownVersion},
        {"another KDF", with(kKdfNameAt + 1, "argon2"), kPassphrase, Failure::UnsupportedSettings},
        {"N of 2^30", with(kLog2NAt, "\x1e"), kPassphrase, Failure::UnsupportedSettings},
        {"N of 2^9", with(kLog2NAt, "\x09"), kPassphrase, Failure::UnsupportedSettings},
        {"another cipher", with(kCipherNameAt + 5, "128"), kPassphrase,
         Failure::UnsupportedSettings},
        {"a byte after the end", good + "x", kPassphrase, Failure::Damaged},
        {"wrong passphrase", good, "correct horse battery.", Failure::WrongPassphrase},
        {"no passphrase", good, "", Failure::WrongPassphrase},
    };
    for (const auto& c : cases) {
        zumSealedFile::Opened opened = zumSealedFile::Open(c.file, c.passphrase);
        EXPECT_EQ(Name(opened.Result), std::string(Name(c.want))) << c.name;
        EXPECT_EQ(opened.Content, "") << c.name;
    }
    // The version is stored lowest byte first, so 07 01 reads as 0x0107. It is reported although
    // the version is unknown, so a caller can name it.
    EXPECT_EQ(
        zumSealedFile::Open(with(kVersionAt, std::string("\x07\x01", 2)), kPassphrase).Version,
        0x0107);
}

TEST(SealedFile, SealRefusesSettingsItsReaderWouldRefuse) {
    // scrypt works in about 128 * R * 2^Log2N bytes. With R 8 that is 256 MiB for Log2N 18, which
    // passes below, and 1 GiB for 20, which is refused here.
    for (KdfParams params : {KdfParams{9, 8, 1}, KdfParams{21, 8, 1}, KdfParams{16, 0, 1},
                             KdfParams{16, 8, 0}, KdfParams{20, 8, 1}, KdfParams{16, 8, 64}}) {
        EXPECT_THROW(zumSealedFile::MustSeal("c", kPassphrase, params), zumErr::Error)
            << int(params.Log2N) << " " << params.R << " " << params.P;
    }
    EXPECT_NO_THROW(zumSealedFile::MustSeal("c", kPassphrase, KdfParams{18, 8, 1}));
}

TEST(SealedFile, WipeEmptiesTheText) {
    std::string secret = "passphrase";
    zumSealedFile::Wipe(secret);
    EXPECT_TRUE(secret.empty());
}
