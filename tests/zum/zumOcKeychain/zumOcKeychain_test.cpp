/*
 * Runs KvGet and KvSet through the states a desktop session can be in: no bus, a bus address
 * nobody listens on, a bus without a Secret Service, and a real GNOME Keyring. The keychain finds
 * its bus through environment variables, so the fixture points them at a temp directory and puts
 * them back later. For the last two states a private dbus-daemon is started as a child process,
 * and its printed address goes into the environment before the first keychain call. The last test
 * needs no bus and puts an in-memory store in its place.
 */
#include "zumOcKeychain/zumOcKeychain.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace {

// Each test sets the bus variables it needs and gets the old ones back.
class KeychainEnv : public ::testing::Test {
  protected:
    // Saves both variables before changing either. The values are copied into strings because
    // getenv's pointer need not survive a later setenv or unsetenv.
    void SetUp() override {
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) {
            const char* v = std::getenv(name);
            // An unset variable is kept as nullopt, distinct from one set to an empty text, so
            // TearDown can unset it again.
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
    // Reads an item that was never written, then writes another and reads it back. The second read
    // shows that the write was dropped, and an exception from any of the calls would fail the
    // test.
    void ExpectSilentlyEmpty() {
        EXPECT_EQ(zumOcKeychain::KvGet("svcNeverWritten", "acct"), "");
        zumOcKeychain::KvSet("svc", "acct", "value");
        EXPECT_EQ(zumOcKeychain::KvGet("svc", "acct"), "");
    }

    // Serves as XDG_RUNTIME_DIR and, in the bus tests, also holds the bus's config file and
    // socket.
    TempDir dir_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// A child process ended (TERM, then waited for) when the object goes.
class Child {
  public:
    // Starts argv[0] from PATH with the given environment; stdinText, when given, is its input.
    Child(std::vector<std::string> args, std::vector<std::string> env,
          const std::optional<std::string>& stdinText = std::nullopt, int* stdoutRead = nullptr) {
        int in[2] = {-1, -1}, out[2] = {-1, -1};
        // On a failed pipe pid_ stays -1, so started() is false, and *stdoutRead is left
        // untouched. Callers therefore preset it to -1.
        if ((stdinText && ::pipe(in) != 0) || (stdoutRead && ::pipe(out) != 0)) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (stdinText) {
            posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
            // Without this the child would hold the write end of its own input and never see it
            // end.
            posix_spawn_file_actions_addclose(&actions, in[1]);
        }
        if (stdoutRead) {
            posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
            // After the dup2 the child needs only descriptor 1, so both original pipe ends are
            // closed in it.
            posix_spawn_file_actions_addclose(&actions, out[0]);
            posix_spawn_file_actions_addclose(&actions, out[1]);
        }
        // These arrays point into args and env, which are by-value parameters and so live past the
        // spawn. Both lists must end in a null pointer.
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        // posix_spawnp returns an error number and may leave pid_ unspecified on failure, so it is
        // set back to -1 for started() and the destructor.
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        if (stdinText) {
            ::close(in[0]);
            // Nobody may be reading yet, so this relies on the text being short enough for the
            // pipe's buffer. Closing the write end afterwards gives the child its end of input.
            if (pid_ > 0) (void)!::write(in[1], stdinText->data(), stdinText->size());
            ::close(in[1]);
        }
        // The parent drops its write end so that a read ends once the child is gone. The read end
        // now belongs to the caller, who must close it.
        if (stdoutRead) {
            ::close(out[1]);
            *stdoutRead = out[0];
        }
    }
    // Waiting after the signal reaps the process and ensures it no longer runs when later cleanup
    // starts. There is no time limit on the wait.
    ~Child() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    // A copy would signal and wait for the same process id twice.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool started() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
};

// Builds the child's environment from this process's own. An inherited entry is left out when its
// key is overridden, so such a key appears just once: with HOME overridden, "HOME=/root" is cut to
// "HOME", found and skipped.
std::vector<std::string> Environment(const std::map<std::string, std::string>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v(*e);
        if (!overrides.contains(v.substr(0, v.find('=')))) env.push_back(v);
    }
    for (auto& [k, v] : overrides)
        env.push_back(k + "=" + v);
    return env;
}

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view dirs(path ? path : "");
    while (!dirs.empty()) {
        // For "/usr/bin:/bin" the first round tests "/usr/bin" and leaves "/bin". The second finds
        // no colon, takes the whole rest and empties dirs, which ends the loop.
        size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        if (::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        dirs = colon == std::string_view::npos ? "" : dirs.substr(colon + 1);
    }
    return false;
}

// A private session bus that starts no services on demand, whatever the machine has installed.
class PrivateBus {
  public:
    explicit PrivateBus(const TempDir& dir) {
        std::string config = dir / "bus.conf";
        // The temporary stream is closed at the end of this statement, so the config is complete
        // on disk before the daemon reads it. It lists no service directories, hence nothing can
        // be started on demand.
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:path="
                              << (dir / "bus")
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                                 "</policy></busconfig>\n";
        int out = -1;
        // The address is printed on descriptor 1, which is the pipe. With --nofork the daemon
        // stays the very process that Child later ends.
        daemon_ = std::make_unique<Child>(
            std::vector<std::string>{"dbus-daemon", "--nofork", "--print-address=1",
                                     "--config-file=" + config},
            Environment({}), std::nullopt, &out);
        if (out < 0) return;
        pollfd p{out, POLLIN, 0};
        char buf[512];
        // poll also returns 1 when the daemon exits without printing. The read then gives 0 and
        // the address stays empty, which the tests check for.
        if (daemon_->started() && ::poll(&p, 1, 10000) == 1) {
            ssize_t n = ::read(out, buf, sizeof buf);
            if (n > 0) address_.assign(buf, size_t(n));
            while (!address_.empty() && address_.back() == '\n')
                address_.pop_back();
        }
        ::close(out);
    }
    const std::string& address() const { return address_; }

  private:
    std::unique_ptr<Child> daemon_;
    std::string address_;
};

// Waits (at most about 20 s) until someone owns the Secret Service's name on the bus.
bool WaitForSecretService(const std::string& address) {
    GError* error = nullptr;
    // The message-bus flag makes GIO say Hello to the bus, which a client must do before it may
    // call anything else there.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus) {
        g_error_free(error);
        return false;
    }
    bool owned = false;
    for (int i = 0; i < 200 && !owned; ++i) {
        // NameHasOwner only asks and does not start a service. A failed call counts as not owned
        // yet and is tried again after 100 ms, 200 times at most.
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (reply) {
            gboolean has = FALSE;
            g_variant_get(reply, "(b)", &has);
            g_variant_unref(reply);
            owned = has;
        }
        if (!owned) ::usleep(100000);
    }
    g_object_unref(bus);
    return owned;
}

}  // namespace

TEST_F(KeychainEnv, NoSessionBusReadsEmptyAndStoresNothing) {
    ExpectSilentlyEmpty();
}

TEST_F(KeychainEnv, UnreachableBusReadsEmptyAndStoresNothing) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir_ / "no-such-socket").c_str(), 1);
    ExpectSilentlyEmpty();
}

TEST_F(KeychainEnv, BusWithoutSecretServiceReadsEmptyAndStoresNothing) {
    if (!OnPath("dbus-daemon")) GTEST_SKIP() << "dbus-daemon not installed";
    // The bus accepts connections, but nobody owns the Secret Service's name and nothing can be
    // started to claim it.
    PrivateBus bus(dir_);
    ASSERT_FALSE(bus.address().empty());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    ExpectSilentlyEmpty();
}

// Against a real Secret Service: GNOME Keyring with a fresh login keyring in a temp home.
TEST_F(KeychainEnv, RealSecretServiceKeepsTheFirstValueOfAnItem) {
    if (!OnPath("dbus-daemon") || !OnPath("gnome-keyring-daemon")) {
        GTEST_SKIP() << "dbus-daemon or gnome-keyring-daemon not installed";
    }
    PrivateBus bus(dir_);
    ASSERT_FALSE(bus.address().empty());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    // With --unlock the daemon reads the keyring password from its input until that ends. The
    // overridden home and data directories keep the user's own keyring out of the test. Being
    // declared after bus, this child is ended before the bus it talks to.
    Child keyring({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
                  Environment({{"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                               {"HOME", dir_.path()},
                               {"XDG_RUNTIME_DIR", dir_.path()},
                               {"XDG_DATA_HOME", dir_ / "data"}}),
                  std::string("test-password"));
    ASSERT_TRUE(keyring.started());
    // A started process may not have claimed its name yet. Without the wait the first read below
    // could be empty for the wrong reason.
    ASSERT_TRUE(WaitForSecretService(bus.address()));

    EXPECT_EQ(zumOcKeychain::KvGet("svcVelmoraTest", "acct"), "");
    zumOcKeychain::KvSet("svcVelmoraTest", "acct", "first value");
    EXPECT_EQ(zumOcKeychain::KvGet("svcVelmoraTest", "acct"), "first value");
    // An item already there stays as it was.
    zumOcKeychain::KvSet("svcVelmoraTest", "acct", "second value");
    EXPECT_EQ(zumOcKeychain::KvGet("svcVelmoraTest", "acct"), "first value");
    // Service and account both address the item.
    EXPECT_EQ(zumOcKeychain::KvGet("svcVelmoraTest", "acct2"), "");
    EXPECT_EQ(zumOcKeychain::KvGet("svcVelmoraTest2", "acct"), "");
}

TEST(KeychainTestStore, StandsInForTheSecretService) {
    std::map<std::pair<std::string, std::string>, std::string> items;
    zumOcKeychain::SetStoreForTest(zumOcKeychain::StoreForTest{
        [&](const std::string& s, const std::string& a, const std::string& v) {
            // emplace leaves an existing entry alone, the same first-value rule the real service
            // test expects.
            items.emplace(std::pair(s, a), v);
        },
        [&](const std::string& s, const std::string& a) {
            auto it = items.find({s, a});
            return it == items.end() ? std::string() : it->second;
        }});
    zumOcKeychain::KvSet("svc", "acct", "v1");
    EXPECT_EQ(zumOcKeychain::KvGet("svc", "acct"), "v1");
    EXPECT_EQ(zumOcKeychain::KvGet("svc", "other"), "");
    // The store's lambdas refer to items, so it must be taken out before that map goes out of
    // scope.
    zumOcKeychain::SetStoreForTest(std::nullopt);
    EXPECT_EQ(items.size(), 1u);
}
