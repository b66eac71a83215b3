/*
 * Runs eight threads against one Db, or one write buffer on top of it, and checks the totals once
 * they have all been joined. Threads write under keys that carry their own number, so the expected
 * row counts are plain products and a lost write shows as a shortfall. Inside the threads errors
 * are counted in atomics and compared at the end. The last test damages the file under an open
 * database and expects a single wipe.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/TempDir.h"
#include "zumFile/zumFile.h"
#include "zumLog/zumLog.h"
#include "zumSqlite3/zumSqlite3.h"

namespace {

constexpr int kThreads = 8;

// Hands each body its number from 0 to n - 1 and returns only after all have ended, so bodies may
// capture the caller's locals by reference. An exception that leaves a body ends the whole
// process, as std::thread does not pass it on.
void RunThreads(int n, const std::function<void(int)>& body) {
    std::vector<std::thread> threads;
    for (int t = 0; t < n; ++t)
        threads.emplace_back(body, t);
    for (auto& th : threads)
        th.join();
}

// Gives "t3/17" for thread 3 and i 17. The slash closes the thread number, so the prefix "t1/"
// could not match keys of a thread 10.
std::string KeyOf(int thread, int i) {
    return "t" + std::to_string(thread) + "/" + std::to_string(i);
}

}  // namespace

TEST(Concurrency, ThreadsSharingOneDbSeeTheirOwnWritesAndRanges) {
    TempDir dir;
    zumSqlite3::NewDbRequest req;
    req.FilePath = dir / "c.db";
    req.UsingWALFull = true;
    auto db = zumSqlite3::MustNewDb(req);
    constexpr int kOps = 150;
    std::atomic<int> failures{0};
    RunThreads(kThreads, [&](int t) {
        for (int i = 0; i < kOps; ++i) {
            if (!db->Set("shared", KeyOf(t, i), std::to_string(i)).empty()) ++failures;
            auto got = db->Get("shared", KeyOf(t, i));
            if (got.Value != std::to_string(i) || !got.Err.empty()) ++failures;
            if (i % 10 == 0) {
                zumSqlite3::MustGetRangeRequest own;
                own.K1 = "shared";
                own.Prefix = "t" + std::to_string(t) + "/";
                // Keys 0 to i of this thread are stored by now, so at i 20 its prefix must find 21
                // rows, however far the other threads are.
                if (db->MustGetRange(own).size() != size_t(i + 1)) ++failures;
            }
        }
        db->MustMulitSet("bulk" + std::to_string(t % 2), {{KeyOf(t, 0), "b"}, {KeyOf(t, 1), "b"}});
    });
    EXPECT_EQ(failures.load(), 0);
    zumSqlite3::MustGetRangeRequest all;
    all.K1 = "shared";
    EXPECT_EQ(db->MustGetRange(all).size(), size_t(kThreads * kOps));
    all.K1 = "bulk0";
    // Four of the eight threads have an even number and write two pairs each into bulk0: 4 * 2 =
    // 8, which happens to equal kThreads.
    EXPECT_EQ(db->MustGetRange(all).size(), size_t(kThreads));
}

TEST(Concurrency, OneBufferFedByManyThreadsLosesNothing) {
    TempDir dir;
    zumSqlite3::NewDbRequest req;
    req.FilePath = dir / "m.db";
    req.HighPerformanceModeWithDataLoss = true;
    auto db = zumSqlite3::MustNewDb(req);
    zumSqlite3::Msb msb(*db);
    constexpr int kPerThread = 1500;  // 12000 pairs: some batches leave before the flush
    RunThreads(kThreads, [&](int t) {
        for (int i = 0; i < kPerThread; ++i)
            msb.Set("m", KeyOf(t, i), KeyOf(t, i));
    });
    msb.MustClose();
    zumSqlite3::MustGetRangeRequest all;
    all.K1 = "m";
    auto got = db->MustGetRange(all);
    ASSERT_EQ(got.size(), size_t(kThreads * kPerThread));
    // Key and value were set alike, so a pair mixed up between threads would show here even if the
    // count is right.
    for (const auto& kv : got)
        EXPECT_EQ(kv.Key, kv.Value);
}

// Every thread hits the same damage; the database is wiped once, so no write
// that was reported as done is lost by a second wipe.
TEST(Concurrency, ThreadsHittingOneCorruptionWipeOnceAndKeepEveryLaterWrite) {
    TempDir dir;
    zumSqlite3::NewDbRequest req;
    req.FilePath = dir / "w.db";
    req.Synchronous = "OFF";  // the test is about the wipe, not durability
    req.EmptyDatabaseIfDatabaseCorrupt = true;
    std::atomic<int> callbacks{0};
    req.DatabaseCorruptCallback = [&] { ++callbacks; };
    auto db = zumSqlite3::MustNewDb(req);
    ASSERT_EQ(db->Set("g", "before", "v"), "");
    std::string bytes = zumFile::MustReadFile(req.FilePath);
    // The first 100 bytes of a SQLite file are its header; with them overwritten the file is no
    // longer recognised as a database.
    bytes.replace(0, 100, std::string(100, 'x'));
    zumFile::MustWriteFile(req.FilePath, bytes);

    std::atomic<int> wipes{0};
    zumLog::SetSinkForTest([&](std::string_view line) {
        if (line.find("DatabaseCorrupt and emtry database now.") != std::string_view::npos) ++wipes;
    });
    constexpr int kWrites = 40;
    std::atomic<int> failures{0};
    RunThreads(kThreads, [&](int t) {
        for (int i = 0; i < kWrites; ++i) {
            if (!db->Set("g", KeyOf(t, i), "v").empty()) ++failures;
        }
    });
    // The sink refers to the local counter, so it has to be taken off before the counter goes out
    // of scope.
    zumLog::SetSinkForTest(nullptr);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(wipes.load(), 1);
    // The callback may run more than once; only the wipe is held to exactly one.
    EXPECT_GE(callbacks.load(), 1);
    zumSqlite3::MustGetRangeRequest all;
    all.K1 = "g";
    // 8 * 40 = 320 rows. The row "before" went with the wipe, or there would be 321.
    EXPECT_EQ(db->MustGetRange(all).size(), size_t(kThreads * kWrites));
}
