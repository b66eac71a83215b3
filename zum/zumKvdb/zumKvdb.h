// The encrypted cache store: a small text map kept as one encrypted text in the per-user
// preferences, loaded once per process and written back whole on every change.
#pragma once

#include <memory>
#include <string>

#include "zumErr/zumErr.h"

namespace zumKvdb {

class CacheStorager {
  public:
    virtual ~CacheStorager() = default;
    // An absent key gives the empty text and no error.
    virtual zumErr::Err Get(const std::string& key, std::string& value) = 0;
    virtual zumErr::Err Set(const std::string& key, const std::string& value) = 0;
    virtual zumErr::Err Clear() = 0;
};

// Loads the map kept in parent; a damaged stored text is logged and read as an empty map.
std::shared_ptr<CacheStorager> NewEncryptCacheStorage(std::shared_ptr<CacheStorager> parent);
// The encrypted store over the user's preferences file.
std::shared_ptr<CacheStorager> NewDefaultStorage();

// The process's one default store, made on first use; errors are logged and passed on.
zumErr::Err Get(const std::string& key, std::string& value);
zumErr::Err Set(const std::string& key, const std::string& value);

}  // namespace zumKvdb
