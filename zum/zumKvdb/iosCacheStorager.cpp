/*
 * Keeps prefixed text values in a map backed by the preferences file. Get and Set both take mu_
 * and then call LoadOnce, so the file's values are in the map before it is searched or written
 * back.
 */
#include "zumKvdb/iosCacheStorager.h"

#include "zumFile/zumFile.h"
#include "zumKvdb/preferencesFile.h"
#include "zumLog/zumLog.h"

namespace zumKvdb {
namespace {

constexpr char kKeyPrefix[] = "zum_";

}  // namespace

std::string DefaultPreferencesPath() {
    const std::string base = zumFile::UserConfigFolder();
    return base.empty() ? "" : base + "/VelmoraServer/preferences.json";
}

IosCacheStorager::IosCacheStorager(std::string path) : path_(std::move(path)) {}

void IosCacheStorager::LoadOnce() {
    if (loaded_) return;
    // Set before the read, so a failed load is logged once and not tried again.
    loaded_ = true;
    if (path_.empty()) return;
    // A damaged file reads as empty; the next Set replaces it.
    if (auto err = detail::ReadPreferencesFile(path_, values_)) {
        zumLog::Log("error", "IosCacheStorager load", *err);
        values_.clear();
    }
}

zumErr::Err IosCacheStorager::Get(const std::string& key, std::string& value) {
    std::lock_guard lock(mu_);
    LoadOnce();
    auto it = values_.find(kKeyPrefix + key);
    // A missing key succeeds with an empty text, just like a key stored empty.
    value = it == values_.end() ? std::string() : it->second;
    return std::nullopt;
}

zumErr::Err IosCacheStorager::Set(const std::string& key, const std::string& value) {
    std::lock_guard lock(mu_);
    LoadOnce();
    if (path_.empty()) return zumErr::Error("[zumKvdb] no folder for the preferences (HOME unset)");
    // The map changes before the file does: if the write fails, Get still returns the new value
    // and the next Set writes it along.
    values_[kKeyPrefix + key] = value;
    return detail::WritePreferencesFile(path_, values_);
}

zumErr::Err IosCacheStorager::Clear() {
    throw zumErr::Error("TODO Implment");
}

}  // namespace zumKvdb
