#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <vector>

#include "checkValues.h"
#include "keystream.h"
#include "zumRand/zumRand.h"

namespace zumCryptoEncryptV3 {
namespace {

constexpr size_t kIvSize = 16;
constexpr size_t kHeaderSize = kIvSize + detail::kStreamCheckValue.size();

// Gives the keystream's context back and lets go of its block, so that a
// wrapper waiting in the pool keeps no block (and key) alive.
void Release(detail::Keystream& ks) {
    ks = detail::Keystream();
}

class symmetryConn final : public SymmetryConn {
  public:
    ~symmetryConn() override {
        // A wrapper that went through Clear holds no connection and has nothing left to close.
        if (conn_) Close();
    }

    void Reset(std::shared_ptr<Conn> conn, std::shared_ptr<const AesBlock> block) {
        conn_ = std::move(conn);
        block_ = std::move(block);
        closed_ = false;
        // Both flags start false again, so a reused wrapper sends and expects a new header on its
        // new connection.
        hasWrite_ = false;
        hasRead_ = false;
    }

    IoResult Write(std::string_view data) override {
        std::lock_guard lock(writeMu_);
        // Tested under the lock: Close sets the flag before it takes this lock to drop sendKs_, so
        // a Write that gets in afterwards stops here instead of using a null keystream.
        if (closed_) return {0, zumErr::Error("use of closed network connection e25qs67py8")};
        if (!hasWrite_) return writeFirst(data);
        // Encrypted straight into the scratch buffer, which keeps its size between writes.
        scratch_.resize(data.size());
        detail::XorKeystreamInto(sendKs_.get(), data, scratch_.data());
        IoResult r = conn_->Write(scratch_);
        if (r.n < data.size() && !r.err) r.err = zumErr::Error("short write");
        return r;
    }

    IoResult Read(std::span<char> buf) override {
        std::lock_guard lock(readMu_);
        if (closed_) {
            Release(recvKs_);
            return {0, zumErr::Error("use of closed network connection 4vg8b6g4rn")};
        }
        if (!hasRead_) {
            hasRead_ = true;
            if (zumErr::Err err = readHeader()) {
                closeFromInside();
                Release(recvKs_);
                return {0, err};
            }
        }
        if (buf.empty()) return {};
        IoResult r = conn_->Read(buf);
        detail::XorKeystream(recvKs_.get(), buf.first(r.n));
        return r;
    }

    zumErr::Err Close() override {
        closed_ = true;
        zumErr::Err err = conn_ ? conn_->Close() : std::nullopt;
        {
            std::lock_guard lock(writeMu_);
            Release(sendKs_);
        }
        {
            std::lock_guard lock(readMu_);
            Release(recvKs_);
        }
        return err;
    }

    // After Close, before the wrapper goes back to the pool.
    void Clear() {
        conn_.reset();
        block_.reset();
    }

  private:
    // Header and payload leave in one write so the peer sees them together.
    IoResult writeFirst(std::string_view data) {
        hasWrite_ = true;
        zumErr::Err err = zumErr::PanicToError([&] {
            char iv[kIvSize];
            zumRand::MustFillPublicRandBytes(iv);
            sendKs_ = detail::StartKeystream(block_, std::string_view(iv, kIvSize));
            scratch_.assign(iv, kIvSize);
        });
        if (err) {
            closeFromInside();
            Release(sendKs_);
            return {0, err};
        }
        scratch_.append(detail::kStreamCheckValue.begin(), detail::kStreamCheckValue.end());
        scratch_.append(data);
        detail::XorKeystream(sendKs_.get(), std::span<char>(scratch_).subspan(kIvSize));
        IoResult r = conn_->Write(scratch_);
        if (r.err) {
            closeFromInside();
            Release(sendKs_);
        }
        r.n = r.n > kHeaderSize ? r.n - kHeaderSize : 0;
        return r;
    }

    zumErr::Err readHeader() {
        if (zumErr::Err err = ReadFull(*conn_, header_)) return err;
        recvKs_ = detail::StartKeystream(block_, std::string_view(header_.data(), kIvSize));
        std::span<char> check = std::span<char>(header_).subspan(kIvSize);
        detail::XorKeystream(recvKs_.get(), check);
        if (!std::equal(check.begin(), check.end(), detail::kStreamCheckValue.begin(),
                        [](char a, uint8_t b) { return uint8_t(a) == b; })) {
            return zumErr::Error("decrypt key error magic buf not match");
        }
        return std::nullopt;
    }

    // A failing direction closes the connection but releases only its own
    // keystream: taking the other direction's lock here could deadlock with it.
    void closeFromInside() {
        closed_ = true;
        conn_->Close();
    }

    // Set by Reset, read-only while the wrapper is in use.
    std::shared_ptr<Conn> conn_;
    std::shared_ptr<const AesBlock> block_;
    std::atomic<bool> closed_{false};

    std::mutex writeMu_;  // guards hasWrite_, sendKs_, scratch_
    bool hasWrite_ = false;
    detail::Keystream sendKs_;
    std::string scratch_;

    std::mutex readMu_;  // guards hasRead_, recvKs_, header_
    bool hasRead_ = false;
    detail::Keystream recvKs_;
    std::array<char, kHeaderSize> header_{};
};

// Wrappers kept for reuse with their scratch buffers.
class WrapperPool {
  public:
    std::unique_ptr<symmetryConn> Get() {
        std::lock_guard lock(mu_);
        if (free_.empty()) return std::make_unique<symmetryConn>();
        std::unique_ptr<symmetryConn> c = std::move(free_.back());
        free_.pop_back();
        return c;
    }
    void Put(std::unique_ptr<symmetryConn> c) {
        std::lock_guard lock(mu_);
        // When 64 wrappers are already idle, this one is freed instead.
        if (free_.size() < kMaxFree) free_.push_back(std::move(c));
    }

  private:
    static constexpr size_t kMaxFree = 64;
    std::mutex mu_;  // guards free_
    std::vector<std::unique_ptr<symmetryConn>> free_;
};

WrapperPool& Pool() {
    static WrapperPool pool;
    return pool;
}

}  // namespace

std::unique_ptr<SymmetryConn> PoolGetSymmetryConnWithBlock(std::shared_ptr<Conn> conn,
                                                           std::shared_ptr<const AesBlock> block) {
    std::unique_ptr<symmetryConn> c = Pool().Get();
    c->Reset(std::move(conn), std::move(block));
    return c;
}

zumErr::Err PoolPutSymmetryConnAndClose(std::unique_ptr<SymmetryConn> conn) {
    if (!conn) return std::nullopt;
    // The cast is unchecked, so conn must come from PoolGetSymmetryConnWithBlock.
    std::unique_ptr<symmetryConn> c(static_cast<symmetryConn*>(conn.release()));
    zumErr::Err err = c->Close();
    c->Clear();
    Pool().Put(std::move(c));
    return err;
}

}  // namespace zumCryptoEncryptV3
