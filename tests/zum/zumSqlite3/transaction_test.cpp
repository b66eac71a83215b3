/*
 * Checks MustInTransaction from outside: a body's writes land together or vanish together, other
 * writers wait until it ends, and some databases are refused before the body runs. The body works
 * through the Tx it is given, while the tests use the Db itself before, during and after. The
 * fixture supplies a fresh WAL database, and the setup tests open their own because they vary the
 * key and the storage.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "rawDb.h"
#include "support/TempDir.h"
#include "zumSqlite3/zumSqlite3.h"

using zumSqlite3::KeyValuePair;
using zumSqlite3::MustGetRangeRequest;

namespace {

class Transaction : public ::testing::Test {
  protected:
    void SetUp() override {
        zumSqlite3::NewDbRequest req;
        req.FilePath = path;
        req.UsingWALFull = true;
        db = zumSqlite3::MustNewDb(req);
    }
    std::vector<KeyValuePair> All(std::string_view k1) {
        MustGetRangeRequest all;
        all.K1 = std::string(k1);
        return db->MustGetRange(all);
    }
    TempDir dir;
    // Initialised from dir, which therefore has to be declared first. db comes last so that it is
    // closed before the folder object goes away.
    std::string path = dir / "tx.db";
    std::unique_ptr<zumSqlite3::Db> db;
};

// The zero-padded numbers make the byte order of the keys equal to their creation order, k00009
// before k00010, so a range read can be compared with this list directly.
std::vector<KeyValuePair> ManyPairs(int n) {
    std::vector<KeyValuePair> pairs;
    for (int i = 0; i < n; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "k%05d", i);
        pairs.push_back({key, "v" + std::to_string(i)});
    }
    return pairs;
}

}  // namespace

TEST_F(Transaction, WritesOfSeveralStatementsLandTogetherOrNotAtAll) {
    ASSERT_EQ(db->Set("g", "before", "1"), "");
    const std::vector<KeyValuePair> pairs = ManyPairs(1200);  // three bulk statements

    // A body that fails after its writes leaves nothing, not even a new table.
    auto failed = zumErr::PanicToError([&] {
        db->MustInTransaction([&](zumSqlite3::Tx& tx) {
            tx.MustMulitSet("g", pairs);
            tx.MustMulitSet("fresh", {{"a", "b"}});
            throw zumErr::Error("stop here");
        });
    });
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->Text(), "stop here");
    EXPECT_EQ(All("g"), (std::vector<KeyValuePair>{{"before", "1"}}));
    // A separate connection looks for the table itself, since "fresh" is 6672657368 in hex.
    // Reading through the Db could not tell a missing table from an empty one.
    RawDb raw(path);
    EXPECT_TRUE(raw.Rows("SELECT name FROM sqlite_master WHERE name = 'zum_6672657368'").empty());

    db->MustInTransaction([&](zumSqlite3::Tx& tx) { tx.MustMulitSet("g", pairs); });
    std::vector<KeyValuePair> expected = pairs;
    // "before" sorts ahead of every key starting with "k", so it goes to the front.
    expected.insert(expected.begin(), {"before", "1"});
    EXPECT_EQ(All("g"), expected);
}

TEST_F(Transaction, ReadsWhatIsStoredAndKeepsOtherWritersOutUntilItEnds) {
    ASSERT_EQ(db->Set("g", "a", "stored"), "");
    std::vector<KeyValuePair> seen;
    std::future<std::string> otherWrite;
    // Set as the last step of the body, before the commit. A write that returns while it is still
    // false got in too early.
    std::atomic<bool> committed{false};

    db->MustInTransaction([&](zumSqlite3::Tx& tx) {
        MustGetRangeRequest all;
        all.K1 = "g";
        tx.MustScanRange(all, [&](std::string_view k, std::string_view v) {
            seen.push_back({std::string(k), std::string(v)});
        });
        // Another thread writes through the Db's own connection meanwhile: it
        // waits for the transaction, so the value read above stays true.
        otherWrite = std::async(std::launch::async, [&] {
            std::string err = db->Set("g", "a", "other");
            return committed.load() ? err : "landed inside the transaction";
        });
        // Timing out is the wanted result here: after 300 ms the other write must still be
        // waiting.
        EXPECT_EQ(otherWrite.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
        tx.MustMulitSet("g", {{"a", seen.front().Value + " and imported"}});
        committed = true;
    });

    // The wait is bounded so that a write that stays blocked is reported before get is called.
    ASSERT_EQ(otherWrite.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(otherWrite.get(), "");
    EXPECT_EQ(seen, (std::vector<KeyValuePair>{{"a", "stored"}}));
    EXPECT_EQ(db->Get("g", "a").Value, "other");  // the later writer came after, whole
}

TEST(TransactionSetup, UsesTheKeyOfAKeyedDatabase) {
    for (bool wal : {false, true}) {
        SCOPED_TRACE(wal ? "WAL" : "DELETE");
        TempDir dir;
        zumSqlite3::NewDbRequest keyed;
        keyed.FilePath = dir / "keyed.db";
        keyed.EncryptPskString = "secret";
        keyed.UsingWALFull = wal;
        auto db = zumSqlite3::MustNewDb(keyed);
        // A keyed database must have been written once before a transaction is accepted. This uses
        // another table, so that "g" has to be created inside the transaction.
        ASSERT_EQ(db->Set("other", "k", "v"), "");
        db->MustInTransaction([](zumSqlite3::Tx& tx) { tx.MustMulitSet("g", {{"k", "v"}}); });
        EXPECT_EQ(db->Get("g", "k").Value, "v");
    }
}

TEST(TransactionSetup, RefusesADatabaseItCannotWriteWithAConnectionOfItsOwn) {
    TempDir dir;
    zumSqlite3::NewDbRequest memory;
    memory.UsingMemory = true;
    // Opened but never written, which is the state the second error describes.
    zumSqlite3::NewDbRequest keyedEmpty;
    keyedEmpty.FilePath = dir / "keyed.db";
    keyedEmpty.EncryptPskString = "secret";
    const struct {
        zumSqlite3::NewDbRequest req;
        std::string error;
    } cases[] = {
        {memory, "[zumSqlite3] a transaction needs a database file"},
        {keyedEmpty, "[zumSqlite3] a keyed database is written once before a transaction"},
    };
    for (const auto& c : cases) {
        auto db = zumSqlite3::MustNewDb(c.req);
        // Shows that the refusal comes before the body is called, not after it has done some work.
        bool ran = false;
        auto err = zumErr::PanicToError(
            [&] { db->MustInTransaction([&](zumSqlite3::Tx&) { ran = true; }); });
        ASSERT_TRUE(err);
        EXPECT_EQ(err->Text(), c.error);
        EXPECT_FALSE(ran);
    }
}
