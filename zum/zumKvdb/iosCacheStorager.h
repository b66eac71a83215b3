// The plain store under the encrypted one: text values in the user's preferences file, each
// key k kept as "zum_" + k. The file is read once, then served from memory and rewritten whole.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "zumKvdb/zumKvdb.h"

namespace zumKvdb {

// $XDG_CONFIG_HOME/VelmoraServer/preferences.json, else $HOME/.config/VelmoraServer/...;
// empty when neither names a folder.
std::string DefaultPreferencesPath();

class IosCacheStorager : public CacheStorager {
  public:
    explicit IosCacheStorager(std::string path);
    IosCacheStorager(const IosCacheStorager&) = delete;
    IosCacheStorager& operator=(const IosCacheStorager&) = delete;

    zumErr::Err Get(const std::string& key, std::string& value) override;
    zumErr::Err Set(const std::string& key, const std::string& value) override;
    // Not supported: throws "TODO Implment".
    zumErr::Err Clear() override;

  private:
    void LoadOnce();  // needs mu_

    const std::string path_;
    std::mutex mu_;
    bool loaded_ = false;                        // guarded by mu_
    std::map<std::string, std::string> values_;  // guarded by mu_
};

}  // namespace zumKvdb
