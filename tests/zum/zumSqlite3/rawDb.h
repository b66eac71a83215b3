// A second, plain connection to a database file, to look at what the
// key-value layer left in it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zumSqlite3/sqlite3/binding.h"

class RawDb {
  public:
    explicit RawDb(const std::string& path) {
        auto opened = zumSqlite3::sqlite3::NewDb(false, path, 0);
        EXPECT_EQ(opened.Err, "");
        conn_ = opened.Connection;
    }
    ~RawDb() {
        if (conn_) zumSqlite3::sqlite3::Close(*conn_);
    }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // Rows of the statement; an error becomes a test failure.
    std::vector<std::vector<std::string>> Rows(const std::string& sql,
                                               std::vector<std::string_view> args = {}) {
        std::vector<std::vector<std::string>> rows;
        EXPECT_EQ(TryRows(sql, rows, std::move(args)), "") << sql;
        return rows;
    }
    std::string TryRows(const std::string& sql, std::vector<std::vector<std::string>>& rows,
                        std::vector<std::string_view> args = {}) {
        if (!conn_) return "not open";
        zumSqlite3::sqlite3::QueryReq req;
        req.Query = sql;
        req.Args = std::move(args);
        req.RespDataCb = [&](std::vector<std::string>& row) { rows.push_back(row); };
        return zumSqlite3::sqlite3::Query(*conn_, req);
    }
    void Exec(const std::string& sql, std::vector<std::string_view> args = {}) {
        Rows(sql, std::move(args));
    }

  private:
    std::shared_ptr<zumSqlite3::sqlite3::Conn> conn_;
};

// Records the text of every statement the binding runs while it lives.
class StatementLog {
  public:
    StatementLog() {
        zumSqlite3::sqlite3::SetQueryObserverForTest([this](const std::string& sql) {
            std::lock_guard lock(mu_);
            sqls_.push_back(sql);
        });
    }
    ~StatementLog() { zumSqlite3::sqlite3::SetQueryObserverForTest(nullptr); }
    std::vector<std::string> Take() {
        std::lock_guard lock(mu_);
        return std::exchange(sqls_, {});
    }

  private:
    std::mutex mu_;  // guards sqls_
    std::vector<std::string> sqls_;
};
