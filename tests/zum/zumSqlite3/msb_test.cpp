/*
 * Tests Msb, a buffer that collects pairs and writes them to a Db later. Pairs reach the database
 * by a flush, by closing, by destruction, or in the background once more than 10000 are waiting.
 * Each test declares its buffer after the fixture's db exists, so the buffer goes first and can
 * still write.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/TempDir.h"
#include "zumSqlite3/zumSqlite3.h"

namespace {

class MsbTest : public ::testing::Test {
  protected:
    void SetUp() override {
        zumSqlite3::NewDbRequest req;
        req.FilePath = dir / "msb.db";
        db = zumSqlite3::MustNewDb(req);
    }
    size_t Count(const std::string& k1) {
        zumSqlite3::MustGetRangeRequest all;
        all.K1 = k1;
        return db->MustGetRange(all).size();
    }
    TempDir dir;
    std::unique_ptr<zumSqlite3::Db> db;
};

}  // namespace

TEST_F(MsbTest, FlushWritesEveryGroupAndTheLatestValueOfAKey) {
    zumSqlite3::Msb msb(*db);
    msb.Set("a", "k", "first");
    msb.Set("a", "k", "second");
    msb.Set("b", "k", "");
    EXPECT_EQ(db->Get("a", "k").Value, "");
    msb.MustFlush();
    EXPECT_EQ(db->Get("a", "k").Value, "second");
    // Counted rather than read, because Get returns "" for a missing row as well as for this empty
    // value.
    EXPECT_EQ(Count("b"), 1u);
    msb.MustClose();
}

TEST_F(MsbTest, MoreThan10000PendingPairsAreWrittenInTheBackground) {
    zumSqlite3::Msb msb(*db);
    // Runs to 10000 inclusive, which makes 10001 pairs, the first number above the limit.
    for (int i = 0; i <= 10000; ++i)
        msb.Set("big", "k" + std::to_string(i), "v");
    // Bounded wait for the background writer; no flush was asked for.
    for (int i = 0; i < 600 && Count("big") < 10001; ++i) {
        // 600 rounds of 100 ms give the writer up to a minute before the check below fails.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(Count("big"), 10001u);
    msb.Set("big", "later", "v");
    msb.MustClose();
    EXPECT_EQ(Count("big"), 10002u);
}

TEST_F(MsbTest, AWriteErrorOfTheWriterIsRaisedByTheNextFlushOnce) {
    zumSqlite3::Msb msb(*db);
    // Set accepts the empty K1; the error arises only when the pair is written.
    msb.Set("", "k", "v");
    msb.Set("ok", "k", "v");
    try {
        msb.MustFlush();
        FAIL() << "flush hid the writer's error";
    } catch (const zumErr::Error& e) {
        EXPECT_STREQ(e.what(), "[getEscapedTableName] k1==\"\"");
    }
    EXPECT_EQ(db->Get("ok", "k").Value, "v");
    msb.Set("ok", "k2", "v");
    // Would throw and fail the test if the error already raised by the flush were kept.
    msb.MustClose();
    EXPECT_EQ(db->Get("ok", "k2").Value, "v");
}

TEST_F(MsbTest, DestroyingTheBufferWritesWhatIsPending) {
    {
        zumSqlite3::Msb msb(*db);
        msb.Set("a", "k", "v");
    }
    EXPECT_EQ(db->Get("a", "k").Value, "v");
}
