/*
 * Drives the store from several threads at once and checks that no field update is undone, no
 * default name is given twice and the database is opened only once. Each test builds a list of
 * functions and hands it to RunThreads, which returns when all of them have ended. While they run,
 * the threads record what they see in atomics or in a set behind a mutex; the expectations are
 * checked afterwards on the main thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "store/store.h"
#include "storeFixture.h"
#include "zumSqlite3/sqlite3/binding.h"

namespace {

void RunThreads(std::vector<std::function<void()>> bodies) {
    std::vector<std::thread> threads;
    for (auto& body : bodies)
        threads.emplace_back(std::move(body));
    // Joining only after all threads have started lets them overlap, and joining before the return
    // lets the bodies refer to the caller's locals.
    for (auto& t : threads)
        t.join();
}

}  // namespace

// Background-style field updates race a main-thread-style rename and select,
// each a read-change-write of the whole record. Each field has one writer, so
// right after its own update a writer must find its value still in place.
TEST_F(StoreTest, InterleavedWholeRecordUpdatesNeverUndoEachOthersField) {
    store::NodeModel n;
    n.ManagerKey = "vmnm://?ip=1.1.1.1&k=psk";
    n.NodeName = "start";
    ASSERT_EQ(store::SdbSetServer(n), "");
    const std::string key = n.ManagerKey;
    constexpr int kRounds = 150;
    std::atomic<int> undone{0};
    // Runs update(i) kRounds times, checking its own field after each one.
    auto writer = [&](auto update, auto holds) {
        // update and holds are copied because they are parameters of writer and are gone once it
        // returns; key and undone outlive the threads.
        return [&, update, holds] {
            for (int i = 0; i < kRounds; ++i) {
                update(i);
                if (!holds(store::SdbGetNodeByKey(key).Node, i)) ++undone;
            }
        };
    };
    auto wholeRecord = [&](auto change) {
        return [&, change](int i) {
            // Held from the read to the write. Without it, a record read with time "t4" could be
            // written back after another thread had stored "t5", undoing that update.
            auto lock = store::LockNodeRecords();
            auto got = store::SdbGetNodeByKey(key);
            change(got.Node, i);
            store::SdbSetServer(got.Node);
        };
    };
    auto text = [](const char* prefix, int i) { return prefix + std::to_string(i); };
    RunThreads({
        writer([&](int i) { store::SdbUpdateTime(key, text("t", i)); },
               [&](const auto& m, int i) { return m.UpdateTime == text("t", i); }),
        writer([&](int i) { store::SdbUpdateStatus(key, i % 2 == 0); },
               [](const auto& m, int i) { return m.Active == (i % 2 == 0); }),
        writer([&](int i) { store::SdbUpdateConnetKey(key, text("k", i)); },
               [&](const auto& m, int i) { return m.NodeKey == text("k", i); }),
        writer([&](int i) { store::SdbUpdatePublicStatus(key, i % 2 == 1); },
               [](const auto& m, int i) { return m.Public == (i % 2 == 1); }),
        writer(wholeRecord([&](auto& m, int i) { m.NodeName = text("name", i); }),
               [&](const auto& m, int i) { return m.NodeName == text("name", i); }),
        writer(wholeRecord([](auto& m, int i) { m.IsSelected = i % 2 == 0; }),
               [](const auto& m, int i) { return m.IsSelected == (i % 2 == 0); }),
    });
    EXPECT_EQ(undone.load(), 0);
    auto got = store::SdbGetNodeByKey(key);
    ASSERT_EQ(got.Err, "");
    // The last round is i = 149, so the record must end with "t149" and "name149".
    EXPECT_EQ(got.Node.UpdateTime, text("t", kRounds - 1));
    EXPECT_EQ(got.Node.NodeName, text("name", kRounds - 1));
}

TEST_F(StoreTest, ConcurrentDefaultNamesAreAllDifferent) {
    constexpr int kThreads = 6;
    constexpr int kEach = 25;
    std::mutex namesMu;  // guards names
    std::multiset<std::string> names;
    std::vector<std::function<void()>> bodies;
    for (int t = 0; t < kThreads; ++t) {
        bodies.push_back([&] {
            for (int i = 0; i < kEach; ++i) {
                // Called before the mutex is taken, so the calls really overlap and only the
                // insert is serialized.
                std::string name = store::SdbGetDefaultServerName();
                std::lock_guard lock(namesMu);
                names.insert(name);
            }
        });
    }
    RunThreads(std::move(bodies));
    // Copying into a set drops duplicates: 6 threads with 25 names each must leave 150. The stored
    // index then reads 151, so each call advanced it by exactly one.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), size_t(kThreads * kEach));
    EXPECT_EQ(store::ServerGetUserDefault("UserServerIndex").Value,
              std::to_string(kThreads * kEach + 1));
}

TEST_F(StoreTest, ConcurrentInitOpensTheDatabaseOnce) {
    std::atomic<int> opens{0};
    // Counts openings by a statement expected once for each. The observer may be called from
    // several threads, hence the atomic.
    zumSqlite3::sqlite3::SetQueryObserverForTest([&](const std::string& sql) {
        if (sql == "PRAGMA cipher_version") ++opens;
    });
    std::vector<std::function<void()>> bodies(6, [] { store::InitServerDb(); });
    RunThreads(std::move(bodies));
    // A later call must find the database open as well.
    store::InitServerDb();
    // The observer refers to the local counter, so it has to be removed before the test returns.
    zumSqlite3::sqlite3::SetQueryObserverForTest(nullptr);
    EXPECT_EQ(opens.load(), 1);
}
