#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "velmora_settings.h"
#include "zumCryptoEncryptV3/zumCryptoEncryptV3.h"
#include "zumKvdb/base64.h"
#include "zumKvdb/zumKvdb.h"
#include "zumLog/zumLog.h"

namespace zumKvdb {
namespace {

using TextMap = std::map<std::string, std::string>;

constexpr uint8_t HexNibble(char c) {
    if (c >= '0' && c <= '9') return uint8_t(c - '0');
    if (c >= 'a' && c <= 'f') return uint8_t(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return uint8_t(c - 'A' + 10);
    throw "VELMORA_KVDB_ENCRYPT_KEY_HEX holds a non-hex character";
}

// Fixed per build so that a later version reads what an earlier one stored.
constexpr zumCryptoEncryptV3::Psk32 EncryptKeyFromSettings() {
    constexpr std::string_view hex = VELMORA_KVDB_ENCRYPT_KEY_HEX;
    static_assert(hex.size() == 64, "VELMORA_KVDB_ENCRYPT_KEY_HEX must be 32 bytes in hex");
    zumCryptoEncryptV3::Psk32 key{};
    for (size_t i = 0; i < key.size(); ++i) {
        key[i] = uint8_t(HexNibble(hex[2 * i]) << 4 | HexNibble(hex[2 * i + 1]));
    }
    return key;
}

class EncryptCacheStorage : public CacheStorager {
  public:
    explicit EncryptCacheStorage(std::shared_ptr<CacheStorager> parent)
        : parent_(std::move(parent)) {
        Load();
    }

    zumErr::Err Get(const std::string& key, std::string& value) override {
        std::lock_guard lock(locker_);
        auto it = currentMap_.find(key);
        value = it == currentMap_.end() ? std::string() : it->second;
        return std::nullopt;
    }

    zumErr::Err Set(const std::string& key, const std::string& value) override {
        std::lock_guard lock(locker_);
        TextMap next = currentMap_;
        next[key] = value;
        return Replace(std::move(next));
    }

    zumErr::Err Clear() override {
        std::lock_guard lock(locker_);
        return Replace(TextMap());
    }

  private:
    void Load() {
        std::string stored;
        if (parent_->Get(storeKey_, stored) || stored.empty()) return;
        std::string block;
        if (auto err = detail::Base64Decode(stored, block)) {
            zumLog::Log("error", "NewEncryptCacheStorage 2", *err);
            return;
        }
        std::string json;
        if (auto err = zumCryptoEncryptV3::DecryptV3(encryptKey_, block, json)) {
            zumLog::Log("error", "NewEncryptCacheStorage 3", *err);
            return;
        }
        try {
            currentMap_ = nlohmann::json::parse(json).get<TextMap>();
        } catch (const nlohmann::json::exception& e) {
            zumLog::Log("error", "NewEncryptCacheStorage 4", e.what());
            currentMap_.clear();
        }
    }

    // Needs locker_ held, so every stored text is one complete map. A map that cannot be
    // encoded (a text that is not UTF-8) is refused and the current one kept, so one bad value
    // cannot block every later write.
    zumErr::Err Replace(TextMap next) {
        std::string json;
        try {
            // The JSON object keeps its members in ascending byte order of the keys.
            json = nlohmann::json(next).dump();
        } catch (const nlohmann::json::exception& e) {
            return zumErr::Error(std::string("[zumKvdb] ") + e.what());
        }
        currentMap_ = std::move(next);
        std::string block = zumCryptoEncryptV3::EncryptV3(encryptKey_, json);
        return parent_->Set(storeKey_, detail::Base64Encode(block));
    }

    const std::shared_ptr<CacheStorager> parent_;
    std::mutex locker_;
    TextMap currentMap_;  // guarded by locker_
    const std::string storeKey_ = "d4m65rugxg";
    static constexpr zumCryptoEncryptV3::Psk32 encryptKey_ = EncryptKeyFromSettings();
};

}  // namespace

std::shared_ptr<CacheStorager> NewEncryptCacheStorage(std::shared_ptr<CacheStorager> parent) {
    return std::make_shared<EncryptCacheStorage>(std::move(parent));
}

}  // namespace zumKvdb
