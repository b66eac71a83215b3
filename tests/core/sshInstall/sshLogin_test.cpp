// The three ways to log in, and what a failed login says, against a real sshd.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "sshInstallFixture.h"

// Runs whole installs against the fixture's server and checks both the outcome and the exact text
// a user would read, for password, key file and agent logins. A login test gives the server an
// installer that prints a known key, hands a request to Install and inspects what comes back. The
// two tests of refusals walk tables of cases, each starting from a fresh KeyRequest. The agent
// test starts real ssh-agent processes and points SSH_AUTH_SOCK at them; that variable belongs to
// the whole process, so it is unset again at the end.
extern char** environ;

namespace {

using namespace std::chrono;
using sshInstall::AuthMethod;
using sshInstall::Outcome;

// Shell text served as the installer. PasswordLoginInstalls expects the echoed text back as
// ServerKey, so the two strings must change together.
constexpr const char* kPrintsKey = "echo 'vmnm://?ip=127.0.0.9&k=abc'\n";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(SshInstallTest, PasswordLoginInstalls) {
    server_->SetInstaller(kPrintsKey);
    Ran ran = Install(PasswordRequest(server_->Password()));
    EXPECT_EQ(ran.result.Kind, Outcome::Installed) << ran.result.Message << server_->Log();
    EXPECT_EQ(ran.result.ServerKey, "vmnm://?ip=127.0.0.9&k=abc");
    // The server's own log shows that the password was what let the login in; the outcome alone
    // would not tell.
    EXPECT_TRUE(Contains(server_->Log(), "Accepted password for root"));
}

TEST_F(SshInstallTest, AProtectedKeyFileLogsInWithItsPassphrase) {
    server_->SetInstaller(kPrintsKey);
    sshInstall::Request request = KeyRequest();
    request.KeyFile = server_->ProtectedKeyFile();
    request.Secret = sshInstall::SecretText(server_->Passphrase());
    Ran ran = Install(std::move(request));
    EXPECT_EQ(ran.result.Kind, Outcome::Installed) << ran.result.Message;
}

TEST_F(SshInstallTest, AFailedLoginNamesItsCauseAndRunsNothing) {
    const std::string notAKey = serverFolder_ / "not-a-key";
    // The temporary stream closes at the end of this statement, so the text is on disk before an
    // install reads it.
    std::ofstream(notAKey) << "just some text\n";
    // The secret is the password in the password rows and the passphrase in the key file rows. A
    // protected key with an empty secret gives NeedsPassphrase, with a wrong one KeyFileUnusable,
    // so a caller can tell "ask for it" from "it was wrong".
    const struct {
        const char* what;
        AuthMethod method;
        std::string keyFile;
        std::string secret;
        Outcome kind;
        std::string message;
    } cases[] = {
        {"wrong password", AuthMethod::Password, "", "not-the-password", Outcome::LoginRefused,
         "The server did not accept the password for user root."},
        {"empty password", AuthMethod::Password, "", "", Outcome::LoginRefused,
         "The server did not accept the password for user root."},
        {"key not authorized", AuthMethod::KeyFile, server_->StrangerKeyFile(), "",
         Outcome::LoginRefused,
         "The server did not accept the key " + server_->StrangerKeyFile() + " for user root."},
        {"protected key, no passphrase", AuthMethod::KeyFile, server_->ProtectedKeyFile(), "",
         Outcome::NeedsPassphrase,
         "The key file " + server_->ProtectedKeyFile() +
             " is protected by a passphrase. Enter its passphrase."},
        {"protected key, wrong passphrase", AuthMethod::KeyFile, server_->ProtectedKeyFile(),
         "wrong", Outcome::KeyFileUnusable,
         "The passphrase does not open the key file " + server_->ProtectedKeyFile() + "."},
        {"missing key file", AuthMethod::KeyFile, serverFolder_ / "missing", "",
         Outcome::KeyFileUnusable,
         "The key file " + serverFolder_ / "missing" + " cannot be read."},
        {"not a key", AuthMethod::KeyFile, notAKey, "", Outcome::KeyFileUnusable,
         "The file " + notAKey + " is not a private key this installer can use."},
        {"no agent", AuthMethod::Agent, "", "", Outcome::LoginRefused,
         "No SSH agent is running (SSH_AUTH_SOCK is not set)."},
    };
    // No row should get as far as the installer. It is set so that a login that wrongly succeeds
    // shows up as Installed.
    server_->SetInstaller(kPrintsKey);
    // The last row counts on SSH_AUTH_SOCK being unset in this process.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sshInstall::Request request = KeyRequest();
        request.Method = c.method;
        request.KeyFile = c.keyFile;
        request.Secret = sshInstall::SecretText(c.secret);
        Ran ran = Install(std::move(request));
        EXPECT_EQ(ran.result.Kind, c.kind);
        EXPECT_EQ(ran.result.Message, c.message);
        EXPECT_FALSE(ran.result.NetworkError);
        // The fingerprint is expected in every row, also in those that fail on a local key file.
        EXPECT_EQ(ran.result.HostKeyFingerprint, server_->HostKeyFingerprint());
    }
    // Checked once after the loop, so it covers all the rows together.
    EXPECT_EQ(server_->CurlArguments(), "");
}

TEST_F(SshInstallTest, ARequestWithoutHostUserPortOrKeyFileIsRefusedAtOnce) {
    const struct {
        const char* what;
        // Breaks one field of an otherwise complete request, so the message must name that field.
        // Ports 0 and 65536 lie just outside the range at either end; Port has to be wider than 16
        // bits, or 65536 would wrap to 0. A host of one blank counts as missing.
        std::function<void(sshInstall::Request&)> spoil;
        std::string message;
    } cases[] = {
        {"no host", [](auto& r) { r.Host = " "; },
         "Enter the host name or IP address of your server."},
        {"no user", [](auto& r) { r.User = ""; }, "Enter the user name to log in with."},
        {"port 0", [](auto& r) { r.Port = 0; }, "The port must be a number from 1 to 65535."},
        {"port 65536", [](auto& r) { r.Port = 65536; },
         "The port must be a number from 1 to 65535."},
        {"no key file", [](auto& r) { r.KeyFile = ""; },
         "Choose the private key file to log in with."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sshInstall::Request request = KeyRequest();
        c.spoil(request);
        Ran ran = Install(std::move(request));
        EXPECT_EQ(ran.result.Kind, Outcome::InvalidRequest);
        EXPECT_EQ(ran.result.Message, c.message);
    }
}

// An ssh-agent of the test's own, holding the server's key.
class TestAgent {
  public:
    explicit TestAgent(const std::string& folder) : socket_(folder + "/agent.sock") {
        // With -D the agent stays in the foreground, so pid_ is the agent itself; otherwise it
        // would fork and the destructor would signal a process already gone. With -a the socket
        // path is known beforehand and need not be read from the agent's output.
        std::vector<std::string> args = {"ssh-agent", "-D", "-a", socket_};
        pid_ = Spawn("/usr/bin/ssh-agent", args, {});
        // Spawn returns before the agent has made its socket, so wait for the path to appear,
        // looking every 20 ms for up to 10 seconds. Running out of time is not reported here; Add
        // then fails.
        const auto until = steady_clock::now() + seconds(10);
        while (::access(socket_.c_str(), F_OK) != 0 && steady_clock::now() < until)
            std::this_thread::sleep_for(milliseconds(20));
    }
    ~TestAgent() {
        // Without this check a failed start would call kill with -1, which signals every process
        // the user may signal.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    // Whether ssh-add put the key into the agent.
    bool Add(const std::string& keyFile) {
        // The socket goes only into the environment of ssh-add, so the test's own SSH_AUTH_SOCK
        // stays as it was.
        pid_t added =
            Spawn("/usr/bin/ssh-add", {"ssh-add", "-q", keyFile}, {"SSH_AUTH_SOCK=" + socket_});
        // Waiting for -1 would mean any child, the agent included.
        if (added <= 0) return false;
        int status = 0;
        const auto until = steady_clock::now() + seconds(10);
        // With WNOHANG a result of 0 means ssh-add is still running. After 10 seconds it is killed
        // and then reaped, so that no zombie stays behind.
        while (::waitpid(added, &status, WNOHANG) == 0) {
            if (steady_clock::now() > until) {
                ::kill(added, SIGKILL);
                ::waitpid(added, nullptr, 0);
                return false;
            }
            std::this_thread::sleep_for(milliseconds(20));
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    const std::string& Socket() const { return socket_; }

  private:
    // Returns the child's pid, or -1 if it could not be started. Both lists are taken by value
    // because posix_spawn wants pointers to writable text.
    static pid_t Spawn(const char* program, std::vector<std::string> args,
                       std::vector<std::string> env) {
        posix_spawn_file_actions_t io;
        posix_spawn_file_actions_init(&io);
        // ssh-agent prints shell commands on stdout, which would otherwise mix with the test
        // output. Stderr is inherited, so its errors stay visible.
        posix_spawn_file_actions_addopen(&io, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // Must come before the pointers are collected: growing the vector may move its strings,
        // and a short string keeps its text inside itself.
        env.push_back("PATH=/usr/bin:/bin");
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        // posix_spawn returns the error instead of setting errno, and leaves pid unspecified on
        // failure, hence the reset to -1.
        if (posix_spawn(&pid, program, &io, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&io);
        return pid;
    }

    std::string socket_;
    pid_t pid_ = -1;
};

TEST_F(SshInstallTest, TheAgentsKeyLogsIn) {
    TestAgent agent(home_.path());
    // Stops here if the key was not loaded, which would otherwise look like a refused login.
    ASSERT_TRUE(agent.Add(server_->KeyFile()));
    ::setenv("SSH_AUTH_SOCK", agent.Socket().c_str(), 1);
    server_->SetInstaller(kPrintsKey);
    sshInstall::Request request = KeyRequest();
    request.Method = AuthMethod::Agent;
    // With no key file named, the key can come only from the agent.
    request.KeyFile.clear();
    Ran ran = Install(std::move(request));
    EXPECT_EQ(ran.result.Kind, Outcome::Installed) << ran.result.Message;

    // An agent without the server's key.
    TestAgent stranger(serverFolder_.path());
    ASSERT_TRUE(stranger.Add(server_->StrangerKeyFile()));
    ::setenv("SSH_AUTH_SOCK", stranger.Socket().c_str(), 1);
    sshInstall::Request refused = KeyRequest();
    // The key file of KeyRequest stays set this time, yet the refusal must speak of the agent's
    // keys alone.
    refused.Method = AuthMethod::Agent;
    Ran denied = Install(std::move(refused));
    EXPECT_EQ(denied.result.Kind, Outcome::LoginRefused);
    EXPECT_EQ(denied.result.Message,
              "The server accepted none of the keys of your SSH agent for user root.");
    ::unsetenv("SSH_AUTH_SOCK");
}

}  // namespace
