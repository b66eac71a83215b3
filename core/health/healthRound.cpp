#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "health/health.h"
#include "nodeOps/nodeOps.h"
#include "zumLog/zumLog.h"
#include "zumRpcGoClientPv4/zumRpcGoClientPv4.h"

namespace health {
namespace {

using zumRpcGoClientPv4::ClientContext;

// The nodes of one round and the checks of it in flight.
struct Round {
    explicit Round(std::vector<std::string> k) : keys(std::move(k)) {}

    const std::vector<std::string> keys;
    std::atomic<size_t> next{0};  // the next node to check

    // Guards the rest; taken only briefly, never with mu_ of Rounds.
    std::mutex mu;
    std::set<ClientContext*> inFlight;
    bool abandoned = false;
    std::vector<nodeOps::RefreshAsked> asked;  // answered, waiting to be stored
    bool storing = false;                      // a worker is storing a batch
};

class Rounds {
  public:
    bool Start() {
        // Read before mu_ is taken: a storage failure found here raises the
        // disk-storage alert, which may wait for a main thread asking Running().
        std::vector<std::string> keys;
        for (const store::NodeModel& node : nodeOps::GetNodeList())
            keys.push_back(node.ManagerKey);
        std::lock_guard lock(mu_);
        if (running_) return false;
        joinEndedLocked();
        auto round = std::make_shared<Round>(std::move(keys));
        const size_t workers = std::min(round->keys.size(), kMaxChecksInFlight);
        for (size_t i = 0; i < workers; ++i) {
            try {
                threads_.emplace_back([this, round] { work(*round); });
            } catch (const std::system_error& e) {
                // The workers started check every node between them.
                zumLog::Log("[health] fewer workers for the round:", e.what());
                break;
            }
        }
        if (workers > 0 && threads_.empty()) return false;
        // The workers wait for mu_ before they count themselves out.
        workersLeft_ = threads_.size();
        running_ = workersLeft_ > 0;
        if (running_) current_ = round;
        return true;
    }

    bool Running() {
        std::lock_guard lock(mu_);
        return running_;
    }

    void Wait() {
        std::unique_lock lock(mu_);
        ended_.wait(lock, [&] { return !running_; });
        joinEndedLocked();
    }

    void Stop() {
        std::shared_ptr<Round> round;
        {
            std::lock_guard lock(mu_);
            round = current_;
        }
        if (round) {
            std::lock_guard lock(round->mu);
            round->abandoned = true;
            for (ClientContext* ctx : round->inFlight)
                ctx->Close();
        }
        Wait();
    }

  private:
    void work(Round& round) {
        while (true) {
            const size_t i = round.next.fetch_add(1);
            if (i >= round.keys.size()) break;
            ClientContext ctx;
            {
                std::lock_guard lock(round.mu);
                if (round.abandoned) break;
                round.inFlight.insert(&ctx);
            }
            std::optional<nodeOps::RefreshAsked> asked;
            try {
                asked = nodeOps::AskRefresh(round.keys[i], &ctx);
            } catch (const std::exception& e) {
                // One node's failure ends neither the thread nor the round.
                zumLog::Log("[health] a check failed:", e.what());
            } catch (...) {
                zumLog::Log("[health] a check failed");
            }
            {
                std::lock_guard lock(round.mu);
                round.inFlight.erase(&ctx);
                if (asked && !round.abandoned) round.asked.push_back(std::move(*asked));
            }
            storeAsked(round);
        }
        std::lock_guard lock(mu_);
        if (--workersLeft_ == 0) {
            running_ = false;
            current_.reset();
            ended_.notify_all();
        }
    }

    // Each store is a commit, which the disk makes slow, so answers are stored
    // in batches: a worker that finds no one storing stores all answers come
    // so far, and again while more came meanwhile; the others go on asking.
    static void storeAsked(Round& round) {
        while (true) {
            std::vector<nodeOps::RefreshAsked> batch;
            {
                std::lock_guard lock(round.mu);
                if (round.storing || round.asked.empty() || round.abandoned) return;
                round.storing = true;
                batch.swap(round.asked);
            }
            try {
                nodeOps::StoreRefreshes(batch);
            } catch (const std::exception& e) {
                zumLog::Log("[health] storing checks failed:", e.what());
            } catch (...) {
                zumLog::Log("[health] storing checks failed");
            }
            std::lock_guard lock(round.mu);
            round.storing = false;
        }
    }

    // With no round running every worker has counted itself out and only
    // returns, so joining under mu_ waits for nothing that needs it.
    void joinEndedLocked() {
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
    }

    // Guards everything below. Never held while the store is used, so it
    // stays out of the core's lock order (store/coreLocks.h).
    std::mutex mu_;
    std::condition_variable ended_;
    bool running_ = false;
    size_t workersLeft_ = 0;
    std::shared_ptr<Round> current_;
    std::vector<std::thread>
        threads_;  // of the round running or the last one, joined before the next
};

// Never destroyed: a round may still run while the process ends.
Rounds& TheRounds() {
    static Rounds* rounds = new Rounds;
    return *rounds;
}

}  // namespace

bool StartRound() {
    return TheRounds().Start();
}

bool RoundRunning() {
    return TheRounds().Running();
}

void WaitRound() {
    TheRounds().Wait();
}

void StopRound() {
    TheRounds().Stop();
}

}  // namespace health
