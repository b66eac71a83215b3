// Each test gets its own data folder and a store that opens afresh.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include "store/serverDb.h"
#include "support/TempDir.h"

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", dataDir.c_str(), 1);
        store::ResetServerDbForTest();
    }
    void TearDown() override { store::ResetServerDbForTest(); }

    // A second connection to the store's file, to see what was written.
    std::unique_ptr<zumSqlite3::Db> OpenRaw() {
        zumSqlite3::NewDbRequest req;
        req.FilePath = dbPath;
        req.SkipBcCheck = true;
        return zumSqlite3::MustNewDb(req);
    }

    TempDir dir;
    std::string dataDir = dir / "data";
    std::string dbPath = dataDir + "/VelmoraServer/DB/vm.db";
};
