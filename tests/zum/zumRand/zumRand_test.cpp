#include "zumRand/zumRand.h"

#include <gtest/gtest.h>

#include <set>

TEST(Rand, GivesTheAskedNumberOfBytes) {
    EXPECT_EQ(zumRand::MustCryptoRandBytes(0), "");
    EXPECT_EQ(zumRand::MustCryptoRandBytes(33).size(), 33u);
    EXPECT_NE(zumRand::MustCryptoRandBytes(16), zumRand::MustCryptoRandBytes(16));
}

TEST(Rand, ReadableTextUsesOnlyTheReadableAlphabet) {
    EXPECT_EQ(zumRand::MustCryptoRandToReadableAlphaNum(0), "");
    std::string text = zumRand::MustCryptoRandToReadableAlphaNum(4000);
    ASSERT_EQ(text.size(), 4000u);
    std::set<char> seen(text.begin(), text.end());
    EXPECT_EQ(std::string(seen.begin(), seen.end()), "23456789abcdefghjkmnpqrstuvwxyz");
}
