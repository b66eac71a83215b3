/*
 * The tests drive an encrypting key and value store laid over an in-memory parent. A Set turns the
 * whole map into JSON, encrypts it in the V3 format, encodes it as Base64 and hands it to the
 * parent as one text under a single entry. The helpers undo that path with separately built
 * pieces, so a test can check the stored text as well as what Get returns. New stores over the
 * same parent play the part of a restart.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "kvdbTestSupport.h"
#include "velmora_settings.h"
#include "zumCryptoEncryptV3/zumCryptoEncryptV3.h"

namespace {

using zumCryptoEncryptV3::Psk32;

// Takes two hex digits for each key byte, so byte 3 comes from characters 6 and 7. The setting
// must hold at least twice as many digits as the key has bytes, since substr throws once its start
// is past the end.
Psk32 BuildKey() {
    std::string hex = VELMORA_KVDB_ENCRYPT_KEY_HEX;
    Psk32 key{};
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = uint8_t(std::stoi(hex.substr(2 * i, 2), 0, 16));
    return key;
}

// Independent of the store's own codec: OpenSSL's block coder.
std::string Base64(std::string_view data) {
    // Each started group of 3 bytes gives 4 characters, and EVP_EncodeBlock also writes a closing
    // NUL, hence the extra one. Five bytes need 4 * 2 + 1 = 9, and the resize below cuts that to
    // 8.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
    out.resize(size_t(n));
    return out;
}

std::string Unbase64(const std::string& text) {
    std::string out(text.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    // EVP_DecodeBlock returns -1 for malformed input. Otherwise its count includes the zero bytes
    // that padding stands for: "QUI=" yields 3, and taking off one '=' leaves the two bytes "AB".
    EXPECT_GE(n, 0);
    size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
    out.resize(size_t(n) - padding);
    return out;
}

std::string DecryptStored(const std::string& stored) {
    std::string json;
    // An Err that tests false means success, so EXPECT_FALSE around a call demands that it worked.
    EXPECT_FALSE(zumCryptoEncryptV3::DecryptV3(BuildKey(), Unbase64(stored), json));
    return json;
}

std::string GetOk(zumKvdb::CacheStorager& store, const std::string& key) {
    // The preset text shows whether Get writes its output for a missing key too: a Get that left
    // it alone would return "unchanged" instead of "".
    std::string value = "unchanged";
    EXPECT_FALSE(store.Get(key, value)) << key;
    return value;
}

class EncryptStore : public ::testing::Test {
  protected:
    // A new fixture is built for each test, so the parent starts empty. It is shared so that
    // several stores can use it in turn.
    std::shared_ptr<MemoryStorager> parent_ = std::make_shared<MemoryStorager>();
};

}  // namespace

TEST_F(EncryptStore, NothingStoredGivesEmptyValuesWithoutError) {
    auto store = zumKvdb::NewEncryptCacheStorage(parent_);
    EXPECT_EQ(GetOk(*store, "a"), "");
    EXPECT_EQ(GetOk(*store, ""), "");
    // Reading alone must not write an empty map to the parent.
    EXPECT_EQ(parent_->Stored(), "");
}

TEST_F(EncryptStore, StoredFormIsBase64OfV3BlockOfByteOrderedJson) {
    auto store = zumKvdb::NewEncryptCacheStorage(parent_);
    // The keys go in against their byte order. The JSON must list 0x42 'B', then 0x61 'a', then
    // the key starting with 0xC3.
    ASSERT_FALSE(store->Set("\xc3\xa9", "x"));
    ASSERT_FALSE(store->Set("a", "y\"q"));
    ASSERT_FALSE(store->Set("B", "z"));
    std::string stored = parent_->Stored();
    EXPECT_EQ(stored, Base64(Unbase64(stored)));  // standard alphabet with '=' padding
    EXPECT_EQ(DecryptStored(stored), "{\"B\":\"z\",\"a\":\"y\\\"q\",\"\xc3\xa9\":\"x\"}");
}

TEST_F(EncryptStore, ValuesSurviveARestart) {
    ASSERT_FALSE(zumKvdb::NewEncryptCacheStorage(parent_)->Set("ZumDeviceId_yb66cdfn7z", "mac_1"));
    // The first store was a temporary and is already gone, so the value can only come from the
    // parent.
    auto reloaded = zumKvdb::NewEncryptCacheStorage(parent_);
    EXPECT_EQ(GetOk(*reloaded, "ZumDeviceId_yb66cdfn7z"), "mac_1");
}

TEST_F(EncryptStore, EveryWriteUsesAFreshIv) {
    auto store = zumKvdb::NewEncryptCacheStorage(parent_);
    ASSERT_FALSE(store->Set("a", "1"));
    std::string first = parent_->Stored();
    ASSERT_FALSE(store->Set("a", "1"));
    std::string second = parent_->Stored();
    EXPECT_NE(first, second);
    // Differing texts are not enough: both must still decrypt to the same value when loaded from a
    // parent of their own.
    for (const std::string& stored : {first, second}) {
        auto parent = std::make_shared<MemoryStorager>();
        parent->Set("d4m65rugxg", stored);
        EXPECT_EQ(GetOk(*zumKvdb::NewEncryptCacheStorage(parent), "a"), "1");
    }
}

TEST_F(EncryptStore, ClearWritesAnEmptyMap) {
    auto store = zumKvdb::NewEncryptCacheStorage(parent_);
    ASSERT_FALSE(store->Set("a", "1"));
    ASSERT_FALSE(store->Clear());
    EXPECT_EQ(GetOk(*store, "a"), "");
    // Clear leaves an encrypted "{}" in the entry rather than removing it.
    EXPECT_EQ(DecryptStored(parent_->Stored()), "{}");
}

TEST_F(EncryptStore, DamagedStoredTextIsLoggedOnceAndReadAsEmpty) {
    Psk32 otherKey = BuildKey();
    otherKey[0] ^= 1;
    // The number in the logged text tells which step failed: 2 for Base64, 3 for decryption, 4 for
    // JSON. Offsets count from zero, so the space in "not base64!" is byte 3. The JSON cases are a
    // cut-off object, a number as value and an array in place of an object.
    struct Case {
        std::string stored;
        std::string logged;
    } cases[] = {
        {"not base64!", "error NewEncryptCacheStorage 2 illegal base64 data at input byte 3"},
        {"QUJD=", "error NewEncryptCacheStorage 2 illegal base64 data at input byte 4"},
        {Base64("short"),
         "error NewEncryptCacheStorage 3 [zumCrypto.DecryptV3] input data too small"},
        {Base64(zumCryptoEncryptV3::EncryptV3(otherKey, "{}")),
         "error NewEncryptCacheStorage 3 [zumCrypto.DecryptV3] magicCode not match mtjqaqzgm9"},
        {Base64(zumCryptoEncryptV3::EncryptV3(BuildKey(), "{\"a\":")),
         "error NewEncryptCacheStorage 4"},
        {Base64(zumCryptoEncryptV3::EncryptV3(BuildKey(), "{\"a\":1}")),
         "error NewEncryptCacheStorage 4"},
        {Base64(zumCryptoEncryptV3::EncryptV3(BuildKey(), "[[\"a\",\"b\"]]")),
         "error NewEncryptCacheStorage 4"},
    };
    for (const Case& c : cases) {
        auto parent = std::make_shared<MemoryStorager>();
        parent->Set("d4m65rugxg", c.stored);
        // The capture starts before the store exists, so a message from construction is counted as
        // well as one from the first Get.
        LogCapture log;
        auto store = zumKvdb::NewEncryptCacheStorage(parent);
        EXPECT_EQ(GetOk(*store, "a"), "") << c.stored;
        ASSERT_EQ(log.Lines().size(), 1u) << c.stored;
        EXPECT_TRUE(log.Lines()[0].starts_with(c.logged)) << log.Lines()[0];
        // The next write replaces the damaged text with a sound one.
        ASSERT_FALSE(store->Set("b", "2"));
        EXPECT_EQ(DecryptStored(parent->Stored()), "{\"b\":\"2\"}");
    }
}

TEST_F(EncryptStore, ParentWriteErrorIsPassedOn) {
    auto store = zumKvdb::NewEncryptCacheStorage(parent_);
    parent_->FailWrites();
    zumErr::Err err = store->Set("a", "1");
    ASSERT_TRUE(err);
    EXPECT_EQ(err->Text(), "disk full");
}

TEST_F(EncryptStore, TextThatIsNotUtf8IsRefusedAndTheMapKept) {
    auto store = zumKvdb::NewEncryptCacheStorage(parent_);
    ASSERT_FALSE(store->Set("a", "1"));
    // The bytes 0xFF and 0xFE never occur in UTF-8, so this value has no valid JSON form.
    EXPECT_TRUE(store->Set("b", "\xff\xfe"));
    EXPECT_EQ(GetOk(*store, "b"), "");
    // The map is written whole, so a refused value that stayed in memory would spoil this later
    // write too.
    ASSERT_FALSE(store->Set("c", "3"));
    EXPECT_EQ(DecryptStored(parent_->Stored()), "{\"a\":\"1\",\"c\":\"3\"}");
}

TEST_F(EncryptStore, ConcurrentWritersEachLeaveACompleteMap) {
    auto store = zumKvdb::NewEncryptCacheStorage(parent_);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        // Each thread keeps to its own key, so it can expect to read back what it just wrote while
        // the others write.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                EXPECT_FALSE(store->Set("k" + std::to_string(t), std::to_string(i)));
                std::string v;
                EXPECT_FALSE(store->Get("k" + std::to_string(t), v));
                EXPECT_EQ(v, std::to_string(i));
            }
        });
    }
    for (auto& th : threads)
        th.join();
    // All six keys share one stored text. A write made from an outdated map would drop a key or
    // bring back a value below 39, the last one each thread sets.
    auto stored = nlohmann::json::parse(DecryptStored(parent_->Stored()));
    ASSERT_EQ(stored.size(), 6u);
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(stored["k" + std::to_string(t)], "39");
}
