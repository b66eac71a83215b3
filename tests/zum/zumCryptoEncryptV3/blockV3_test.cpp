/*
 * Checks the single-message format: a 16-byte IV, then the payload and a 4-byte check value, both
 * encrypted with AES-256 in counter mode. The reference keystream is first compared with the NIST
 * vector. It then serves to open blocks made by EncryptV3 and to build blocks for DecryptV3, so
 * that a mistake shared by both library functions would still show. The remaining tests cover
 * sizes, key changes, fresh IVs and the two refusal texts.
 */
#include <gtest/gtest.h>

#include <string>

#include "referenceCtr.h"
#include "zumCryptoEncryptV3/zumCryptoEncryptV3.h"

using namespace zumCryptoEncryptV3;
using testsupport::FromHex;
using testsupport::ReferenceKeystream;
using testsupport::Xor;

namespace {

// NIST SP 800-38A, F.5.5 CTR-AES256.Encrypt.
const char kNistKey[] = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
// The last byte is ff, so the step to the second block already carries: fe ff becomes ff 00.
const char kNistCounter[] = "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff";
const char kNistPlain[] =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char kNistCipher[] =
    "601ec313775789a5b7a7f504bbf3d228f443e3ca4d62b59aca84e990cacaf5c5"
    "2b0930daa23de94ce87017ba2d84988ddfc9c58db67aada613c2dd08457941a6";
// Encrypted right after the payload. DecryptV3 recognises a wrong key by these four bytes not
// coming out as expected.
const std::string kBlockCheck = FromHex("5c21a7e3");

}  // namespace

// SHA-512 gives 64 bytes, of which the key is the first 32. The expected values are the published
// digests of "" and "abc" cut in half.
TEST(KeyDerivation, IsTheFirstHalfOfSha512) {
    EXPECT_EQ(Get32PskFromString(""), testsupport::KeyFromHex("cf83e1357eefb8bdf1542850d66d8007"
                                                              "d620e4050b5715dc83f4a921d36ce9ce"));
    EXPECT_EQ(Get32PskFromString("abc"),
              testsupport::KeyFromHex("ddaf35a193617abacc417349ae204131"
                                      "12e6fa4e89a97ea20a9eeee64b55d39a"));
}

TEST(KeyDerivation, MakesACipherFromAnyKey) {
    EXPECT_NE(GetAesBlockFrom32Psk(Get32PskFromString("k")), nullptr);
}

TEST(BlockV3, ReferenceKeystreamMatchesNistVector) {
    auto key = testsupport::KeyFromHex(kNistKey);
    EXPECT_EQ(Xor(FromHex(kNistPlain), ReferenceKeystream(key, FromHex(kNistCounter), 64)),
              FromHex(kNistCipher));
}

TEST(BlockV3, DecryptsTheNistCiphertextFollowedByTheCheckValue) {
    auto key = testsupport::KeyFromHex(kNistKey);
    // 64 bytes cover the NIST text and 4 more the check value, which therefore uses the start of
    // the fifth keystream block.
    std::string ks = ReferenceKeystream(key, FromHex(kNistCounter), 68);
    std::string block = FromHex(kNistCounter) + FromHex(kNistCipher) +
                        Xor(kBlockCheck, std::string_view(ks).substr(64));
    std::string payload;
    ASSERT_FALSE(DecryptV3(key, block, payload));
    EXPECT_EQ(payload, FromHex(kNistPlain));
}

TEST(BlockV3, EncryptsWithTheCounterModeKeystreamAndAppendsTheCheckValue) {
    auto key = testsupport::KeyFromHex(kNistKey);
    std::string plain = FromHex(kNistPlain) + "tail";
    std::string block = EncryptV3(key, plain);
    // The extra 20 bytes are the IV (16) and the check value (4).
    ASSERT_EQ(block.size(), plain.size() + 20);
    // The IV is chosen inside EncryptV3, so the test reads it from the front of the block to
    // rebuild the keystream.
    std::string ks = ReferenceKeystream(key, block.substr(0, 16), block.size() - 16);
    EXPECT_EQ(Xor(block.substr(16), ks), plain + kBlockCheck);
}

TEST(BlockV3, CounterCarriesAcrossAllSixteenBytes) {
    auto key = Get32PskFromString("carry");
    // The first IV has nine ff bytes at the end, so adding one carries past the middle of the
    // counter, which a 64-bit counter would lose. The second wraps round to all zeros.
    for (const char* iv :
         {"00000000000000ffffffffffffffffff", "ffffffffffffffffffffffffffffffff"}) {
        std::string plain(80, 'x');
        std::string ks = ReferenceKeystream(key, FromHex(iv), plain.size() + 4);
        std::string block = FromHex(iv) + Xor(plain + kBlockCheck, ks);
        std::string payload;
        ASSERT_FALSE(DecryptV3(key, block, payload)) << iv;
        EXPECT_EQ(payload, plain) << iv;
    }
}

TEST(BlockV3, RoundTripsPayloadsOfEveryLengthAroundBlockEdges) {
    auto key = Get32PskFromString("round trip");
    // Lengths on both sides of the 16-byte cipher block and of 512, plus an empty payload, whose
    // block is just the 20 extra bytes.
    for (size_t n : {0, 1, 15, 16, 17, 511, 512, 513, 4096}) {
        std::string plain(n, '\0');
        for (size_t i = 0; i < n; ++i)
            plain[i] = char(i * 7);
        std::string block = EncryptV3(key, plain);
        EXPECT_EQ(block.size(), n + 20);
        // Starts non-empty to show that DecryptV3 replaces the content instead of appending to it.
        std::string payload = "stale";
        ASSERT_FALSE(DecryptV3(key, block, payload)) << n;
        EXPECT_EQ(payload, plain);
    }
}

// Messages on one thread share a cipher context; each must still start from
// its own key and IV, whatever the message before it left behind.
TEST(BlockV3, EachMessageStartsFreshAfterOthersUnderOtherKeys) {
    const Psk32 keys[] = {Get32PskFromString("a"), Get32PskFromString("b")};
    for (int i = 0; i < 6; ++i) {
        // Picks the keys in the order a, b, b, a, b, b, so a message follows one under the same
        // key as well as one under the other. The lengths 5, 16, 27 and so on make messages stop
        // at different places within a cipher block.
        const Psk32& key = keys[i % 3 == 0 ? 0 : 1];
        std::string plain(size_t(5 + 11 * i), char('a' + i));
        std::string block = EncryptV3(key, plain);
        std::string ks = ReferenceKeystream(key, block.substr(0, 16), block.size() - 16);
        EXPECT_EQ(Xor(block.substr(16), ks), plain + kBlockCheck) << i;
    }
}

TEST(BlockV3, UsesAFreshIvEveryTime) {
    auto key = Get32PskFromString("iv");
    EXPECT_NE(EncryptV3(key, "same"), EncryptV3(key, "same"));
}

TEST(BlockV3, RejectsWrongKeyAndDamagedCheckValue) {
    auto key = Get32PskFromString("right");
    std::string block = EncryptV3(key, "secret payload");
    std::string payload;
    // Counter mode itself accepts any key and just yields other bytes, so the failure shows only
    // in the check value. The caller's payload must stay empty.
    auto err = DecryptV3(Get32PskFromString("wrong"), block, payload);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->Text(), "[zumCrypto.DecryptV3] magicCode not match mtjqaqzgm9");
    EXPECT_EQ(payload, "");

    // The last byte belongs to the check value, and in counter mode flipping a ciphertext bit
    // flips the same plaintext bit.
    block.back() = char(block.back() ^ 1);
    err = DecryptV3(key, block, payload);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->Text(), "[zumCrypto.DecryptV3] magicCode not match mtjqaqzgm9");
}

TEST(BlockV3, RejectsTruncatedBlocks) {
    auto key = Get32PskFromString("short");
    std::string block = EncryptV3(key, "");
    // 20 bytes is the smallest valid block, so every shorter length must fail on size alone.
    for (size_t n = 0; n < 20; ++n) {
        std::string payload;
        auto err = DecryptV3(key, block.substr(0, n), payload);
        ASSERT_TRUE(err) << n;
        EXPECT_EQ(err->Text(), "[zumCrypto.DecryptV3] input data too small");
    }
    // Cutting a longer block leaves a check value that no longer matches.
    std::string payload;
    // The full block has 10 + 20 = 30 bytes. Cut to 25 it still passes the size check, but its
    // last four bytes now decrypt to "5678" from the payload instead of the check value.
    auto err = DecryptV3(key, EncryptV3(key, "0123456789").substr(0, 25), payload);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->Text(), "[zumCrypto.DecryptV3] magicCode not match mtjqaqzgm9");
}
