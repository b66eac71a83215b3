// Shared pieces of the cache store tests: a parent kept in memory and a log reader.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "zumKvdb/zumKvdb.h"
#include "zumLog/zumLog.h"

class MemoryStorager : public zumKvdb::CacheStorager {
  public:
    zumErr::Err Get(const std::string& key, std::string& value) override {
        std::lock_guard lock(mu_);
        auto it = values_.find(key);
        value = it == values_.end() ? std::string() : it->second;
        return std::nullopt;
    }
    zumErr::Err Set(const std::string& key, const std::string& value) override {
        std::lock_guard lock(mu_);
        if (failWrites_) return zumErr::Error("disk full");
        values_[key] = value;
        return std::nullopt;
    }
    zumErr::Err Clear() override {
        std::lock_guard lock(mu_);
        values_.clear();
        return std::nullopt;
    }
    std::string Stored() {
        std::string v;
        Get("d4m65rugxg", v);
        return v;
    }
    void FailWrites() {
        std::lock_guard lock(mu_);
        failWrites_ = true;
    }

  private:
    std::mutex mu_;
    std::map<std::string, std::string> values_;  // guarded by mu_
    bool failWrites_ = false;                    // guarded by mu_
};

class LogCapture {
  public:
    LogCapture() {
        zumLog::SetSinkForTest([this](std::string_view line) {
            std::lock_guard lock(mu_);
            // Drop the time stamp; the rest is what the code logged.
            lines_.emplace_back(line.substr(line.find(' ') + 1));
        });
    }
    ~LogCapture() { zumLog::SetSinkForTest(nullptr); }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mu_);
        return lines_;
    }

  private:
    std::mutex mu_;
    std::vector<std::string> lines_;  // guarded by mu_
};
