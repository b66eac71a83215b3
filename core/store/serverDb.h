// The node database: one process-wide handle to
// <app data>/VelmoraServer/DB/vm.db, WAL + synchronous FULL, unkeyed.
#pragma once

#include <string>
#include <string_view>

#include "zumSqlite3/zumSqlite3.h"

namespace store {

inline constexpr std::string_view k1ServerRecord = "k1ServerRecord";
inline constexpr std::string_view k1UserDefault = "k1UserDefault";
// The outcome of each node's last check, under the same key as its record.
inline constexpr std::string_view k1NodeHealth = "k1NodeHealth";

// The open handle; opens it first when InitServerDb has not run yet. nullptr
// only when it cannot be opened and the alert waits for this thread's locks.
zumSqlite3::Db* ServerDb();

// The error of a store operation made in that case.
inline constexpr std::string_view kServerDbNotOpen = "[store] the node database is not open";

std::string MustGetServerDbPath();

// Forgets the handle so that the next use opens again; tests only, with no
// other thread using the store.
void ResetServerDbForTest();

}  // namespace store
