/*
 * Tests the random helpers: key-grade bytes, readable text made from them, and public bytes such
 * as IVs that are served from a per-thread pool. The pool gets most attention, with refills,
 * requests larger than it and a fork after it was filled.
 */
#include "zumRand/zumRand.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

TEST(Rand, GivesTheAskedNumberOfBytes) {
    EXPECT_EQ(zumRand::MustCryptoRandBytes(0), "");
    EXPECT_EQ(zumRand::MustCryptoRandBytes(33).size(), 33u);
    EXPECT_NE(zumRand::MustCryptoRandBytes(16), zumRand::MustCryptoRandBytes(16));
}

TEST(Rand, ReadableTextUsesOnlyTheReadableAlphabet) {
    EXPECT_EQ(zumRand::MustCryptoRandToReadableAlphaNum(0), "");
    std::string text = zumRand::MustCryptoRandToReadableAlphaNum(4000);
    ASSERT_EQ(text.size(), 4000u);
    // The set sorts the characters, so it can be compared with the whole alphabet: 8 digits and 23
    // letters, without 0, 1, i, l and o. With 4000 draws from 31 characters, about 129 each, a
    // missing one is practically impossible.
    std::set<char> seen(text.begin(), text.end());
    EXPECT_EQ(std::string(seen.begin(), seen.end()), "23456789abcdefghjkmnpqrstuvwxyz");
}

// Draws of IV size, enough to empty the per-thread pool several times.
TEST(PublicRand, NeverRepeatsAcrossPoolRefills) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string iv(16, '\0');
        zumRand::MustFillPublicRandBytes(iv);
        EXPECT_TRUE(seen.insert(iv).second) << i;
    }
}

TEST(PublicRand, FillsAskedSizesFromThePoolAndBeyondIt) {
    for (size_t n : {size_t(1), size_t(255), size_t(256), size_t(257), size_t(5000)}) {
        std::string a(n, '\0');
        std::string b(n, '\0');
        zumRand::MustFillPublicRandBytes(a);
        zumRand::MustFillPublicRandBytes(b);
        // Short draws can be equal by chance, one time in 256 for a single byte, so only sizes
        // from 16 up are compared.
        if (n >= 16) {
            EXPECT_NE(a, b) << n;
            EXPECT_NE(a, std::string(n, '\0')) << n;
        }
    }
    zumRand::MustFillPublicRandBytes({});
}

// A child forked with a filled pool must not send the IV its parent sends next.
TEST(PublicRand, AForkedChildDrawsOtherBytesThanItsParent) {
    std::string first(16, '\0');
    zumRand::MustFillPublicRandBytes(first);  // fills this thread's pool
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, since returning would run the remaining tests a second time
    // in it.
    if (child == 0) {
        char iv[16];
        zumRand::MustFillPublicRandBytes(iv);
        _exit(::write(fds[1], iv, sizeof iv) == ssize_t(sizeof iv) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string fromChild(16, '\0');
    // The parent has closed its own write end, so a child that dies early gives a read of 0
    // instead of a hang.
    ssize_t got = ::read(fds[0], fromChild.data(), fromChild.size());
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(got, 16);
    std::string fromParent(16, '\0');
    // Drawn only after the fork, so a pool copied into the child unchanged would yield these same
    // bytes on both sides.
    zumRand::MustFillPublicRandBytes(fromParent);
    EXPECT_NE(fromChild, fromParent);
}
