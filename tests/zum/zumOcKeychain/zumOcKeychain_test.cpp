#include "zumOcKeychain/zumOcKeychain.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "support/TempDir.h"

extern char** environ;

namespace {

// Each test sets the bus variables it needs and gets the old ones back.
class KeychainEnv : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) {
            const char* v = std::getenv(name);
            saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
        }
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    }
    void TearDown() override {
        for (auto& [name, v] : saved_) {
            if (v) {
                ::setenv(name.c_str(), v->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    void ExpectSilentlyEmpty() {
        EXPECT_EQ(zumOcKeychain::KvGet("svcNeverWritten", "acct"), "");
        zumOcKeychain::KvSet("svc", "acct", "value");
        EXPECT_EQ(zumOcKeychain::KvGet("svc", "acct"), "");
    }

    TempDir dir_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// A private session bus on which nobody provides the Secret Service.
class PrivateBus {
  public:
    explicit PrivateBus(const std::string& socketPath) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        std::string fdArg = "--print-address=" + std::to_string(fds[1]);
        std::string addressArg = "--address=unix:path=" + socketPath;
        const char* argv[] = {"dbus-daemon", "--session",        "--nofork",
                              fdArg.c_str(), addressArg.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, const_cast<char**>(argv),
                         environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char buf[512];
        if (pid_ > 0 && ::poll(&p, 1, 10000) == 1) {
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n > 0) address_.assign(buf, size_t(n));
            while (!address_.empty() && address_.back() == '\n')
                address_.pop_back();
        }
        ::close(fds[0]);
    }
    ~PrivateBus() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    const std::string& address() const { return address_; }

  private:
    pid_t pid_ = -1;
    std::string address_;
};

}  // namespace

TEST_F(KeychainEnv, NoSessionBusReadsEmptyAndStoresNothing) {
    ExpectSilentlyEmpty();
}

TEST_F(KeychainEnv, UnreachableBusReadsEmptyAndStoresNothing) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir_ / "no-such-socket").c_str(), 1);
    ExpectSilentlyEmpty();
}

TEST_F(KeychainEnv, BusWithoutSecretServiceReadsEmptyAndStoresNothing) {
    PrivateBus bus(dir_ / "bus");
    if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon not available";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    ExpectSilentlyEmpty();
}

TEST(KeychainTestStore, StandsInForTheSecretService) {
    std::map<std::pair<std::string, std::string>, std::string> items;
    zumOcKeychain::SetStoreForTest(zumOcKeychain::StoreForTest{
        [&](const std::string& s, const std::string& a, const std::string& v) {
            items.emplace(std::pair(s, a), v);
        },
        [&](const std::string& s, const std::string& a) {
            auto it = items.find({s, a});
            return it == items.end() ? std::string() : it->second;
        }});
    zumOcKeychain::KvSet("svc", "acct", "v1");
    EXPECT_EQ(zumOcKeychain::KvGet("svc", "acct"), "v1");
    EXPECT_EQ(zumOcKeychain::KvGet("svc", "other"), "");
    zumOcKeychain::SetStoreForTest(std::nullopt);
    EXPECT_EQ(items.size(), 1u);
}
