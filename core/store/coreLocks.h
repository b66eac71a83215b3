// The core's locks, the order in which they nest, and the rule they share.
//
// Lock order: a thread that holds one of them takes only locks further down.
//   1. record lock      store::LockNodeRecords (recordMu, nodeStore.cpp):
//                       read-change-write sequences over whole node records
//   2. counter lock     counterMu, userDefault.cpp: read-change-write of the
//                       default-name counter UserServerIndex
//   3. open lock        openMu, serverDb.cpp: opening the node database
//   4. wipe lock        zumSqlite3 Db::State::wipeMu: a corruption wipe and the
//                       re-open it runs
//   5. connection lock  zumSqlite3 Db::State::connMu: which connection is
//                       current; never held across an engine call
//   6. engine lock      zumSqlite3 sqlite3::Conn::mu_: every engine call on
//                       one connection
// The init-level and table-name locks of zumSqlite3 and the log's lock are
// leaves: nothing is taken while one of them is held.
//
// Rule: no call into the window layer (the disk-storage alert handler, or any
// other callback) is made while the thread holds a core lock. The window's
// alert handler may wait for the main thread, and the main thread may be
// waiting for the very lock held here. So a storage failure found under a lock
// is recorded, the store writes nothing more for that thread, and the alert is
// raised once the thread has let go of its last core lock (diskAlert.h).
// Locks 1 to 3 are taken through CoreLock, which keeps that count; locks 4 to 6
// are held only inside the database's own calls, which never reach the window
// layer.
#pragma once

#include <mutex>

namespace store {

// Marks the thread as holding a core lock for its lifetime. When the thread's
// last mark goes and a storage failure was recorded meanwhile, the
// disk-storage alert is raised, which ends the process.
class CoreLockHold {
  public:
    CoreLockHold() noexcept;
    ~CoreLockHold();
    CoreLockHold(const CoreLockHold&) = delete;
    CoreLockHold& operator=(const CoreLockHold&) = delete;
};

// A held core lock. The mutex is let go before the mark, so an alert the mark
// raises runs with the lock already free.
template <class Mutex>
class [[nodiscard]] CoreLock {
  public:
    explicit CoreLock(Mutex& mu) : lock_(mu) {}
    CoreLock(const CoreLock&) = delete;
    CoreLock& operator=(const CoreLock&) = delete;

  private:
    CoreLockHold hold_;
    std::unique_lock<Mutex> lock_;
};

}  // namespace store
