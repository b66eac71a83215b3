/*
 * Tests how thrown values are caught and turned into error values, and how an RpcErr joins its two
 * texts.
 */
#include "zumErr/zumErr.h"

#include <gtest/gtest.h>

using zumErr::PanicToError;

TEST(PanicToError, ReturnsNothingWhenTheFunctionReturns) {
    EXPECT_FALSE(PanicToError([] {}).has_value());
}

TEST(PanicToError, TurnsEachKindOfThrownValueIntoAnError) {
    auto text = PanicToError([] { throw std::string("abc"); });
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text(), "abc");

    auto error = PanicToError([] { throw zumErr::Error("xyz", 2); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Text(), "xyz");
    EXPECT_EQ(error->SysErrno(), 2);

    // An int carries no text of its own, so the error gets one that contains PanicErr.
    auto other = PanicToError([] { throw 42; });
    ASSERT_TRUE(other);
    EXPECT_NE(other->Text().find("PanicErr"), std::string::npos);
}

// An empty transport text adds nothing, while an empty server text still leaves the joining space
// in front.
TEST(RpcErr, TextIsTheServerTextThenTheTransportText) {
    struct Case {
        const char* remote;
        const char* network;
        const char* text;
    } cases[] = {{"abc", "", "abc"}, {"", "dial failed", " dial failed"}, {"abc", "x", "abc x"}};
    for (const Case& c : cases) {
        zumErr::RpcErr err(c.remote, c.network);
        EXPECT_EQ(err.Text(), c.text);
        EXPECT_EQ(err.RemoteLogicErr(), c.remote);
        EXPECT_EQ(err.NetworkErr(), c.network);
        // Held as a plain Err, it must still answer with the joined text.
        zumErr::Err asValue = err;
        EXPECT_EQ(asValue->Text(), c.text);
    }
}
