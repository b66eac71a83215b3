#include <condition_variable>
#include <optional>
#include <thread>
#include <utility>

#include "zumLog/zumLog.h"
#include "zumSqlite3/zumSqlite3.h"

namespace zumSqlite3 {
namespace {

// A K1's pending pairs go to the writer once there are more than this many.
constexpr size_t kMaxPendingPairs = 10000;

using PairMap = std::unordered_map<std::string, std::string>;

}  // namespace

// One background worker running bulk writes one at a time, in hand-over order.
class Msb::Writer {
  public:
    explicit Writer(Db& db) : db_(db) {}
    ~Writer() { Stop(); }

    // Returns once the worker has taken the task.
    void Hand(std::string k1, PairMap pairs) {
        std::unique_lock lock(mu_);
        if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
        cv_.wait(lock, [&] { return !slot_; });
        slot_ = Task{std::move(k1), std::move(pairs)};
        uint64_t ticket = ++handed_;
        cv_.notify_all();
        cv_.wait(lock, [&] { return taken_ >= ticket; });
    }

    // Waits for every task handed so far; gives (and forgets) the first error.
    zumErr::Err WaitIdle() {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [&] { return done_ == handed_; });
        return std::exchange(firstErr_, std::nullopt);
    }

    void Stop() {
        {
            std::lock_guard lock(mu_);
            if (!thread_.joinable()) return;
            stopping_ = true;
        }
        cv_.notify_all();
        thread_.join();
        std::lock_guard lock(mu_);
        thread_ = std::thread();
        stopping_ = false;
    }

  private:
    struct Task {
        std::string k1;
        PairMap pairs;
    };

    void Loop() {
        std::unique_lock lock(mu_);
        for (;;) {
            cv_.wait(lock, [&] { return slot_ || stopping_; });
            if (!slot_) return;
            Task task = std::move(*slot_);
            slot_.reset();
            ++taken_;
            cv_.notify_all();
            lock.unlock();
            zumErr::Err err =
                zumErr::PanicToError([&] { db_.MustMulitSetMap(task.k1, task.pairs); });
            lock.lock();
            if (err && !firstErr_) firstErr_ = std::move(err);
            ++done_;
            cv_.notify_all();
        }
    }

    Db& db_;
    std::mutex mu_;  // guards everything below
    std::condition_variable cv_;
    std::optional<Task> slot_;
    uint64_t handed_ = 0;
    uint64_t taken_ = 0;
    uint64_t done_ = 0;
    bool stopping_ = false;
    zumErr::Err firstErr_;
    std::thread thread_;
};

Msb::Msb(Db& db) : writer_(std::make_unique<Writer>(db)) {}

Msb::~Msb() {
    if (auto err = zumErr::PanicToError([&] { MustClose(); })) {
        zumLog::Log("[zumSqlite3.Msb] close failed", *err);
    }
}

void Msb::Set(std::string_view k1, std::string_view key, std::string_view value) {
    std::lock_guard lock(mu_);
    auto it = pending_.try_emplace(std::string(k1)).first;
    it->second.insert_or_assign(std::string(key), std::string(value));
    if (it->second.size() <= kMaxPendingPairs) return;
    PairMap detached = std::move(it->second);
    pending_.erase(it);
    // Handed over under the lock so that two batches of one key keep their order.
    writer_->Hand(std::string(k1), std::move(detached));
}

void Msb::MustFlush() {
    std::lock_guard lock(mu_);
    for (auto& [k1, pairs] : pending_)
        writer_->Hand(k1, std::move(pairs));
    pending_.clear();
    if (auto err = writer_->WaitIdle()) throw *err;
}

void Msb::MustClose() {
    zumErr::Err err = zumErr::PanicToError([&] { MustFlush(); });
    writer_->Stop();
    if (err) throw *err;
}

}  // namespace zumSqlite3
