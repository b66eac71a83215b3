/*
 * Forwards the free Get and Set to one process-wide store, an encrypting store layered over one on
 * the user's preferences path. An error is logged under the function's name and still returned, so
 * a caller can react without logging it again.
 */
#include "zumKvdb/zumKvdb.h"

#include "zumKvdb/iosCacheStorager.h"
#include "zumLog/zumLog.h"

namespace zumKvdb {
namespace {

// A function-local static is made once; concurrent first callers wait for it.
CacheStorager& DefaultStore() {
    static const std::shared_ptr<CacheStorager> store = NewDefaultStorage();
    return *store;
}

}  // namespace

std::shared_ptr<CacheStorager> NewDefaultStorage() {
    return NewEncryptCacheStorage(std::make_shared<IosCacheStorager>(DefaultPreferencesPath()));
}

zumErr::Err Get(const std::string& key, std::string& value) {
    zumErr::Err err = DefaultStore().Get(key, value);
    if (err) zumLog::Log("error", "zumKvdb.Get", *err);
    return err;
}

zumErr::Err Set(const std::string& key, const std::string& value) {
    zumErr::Err err = DefaultStore().Set(key, value);
    if (err) zumLog::Log("error", "zumKvdb.Set", *err);
    return err;
}

}  // namespace zumKvdb
