// velmora install --ssh against a real sshd on loopback: the installer's
// output as it comes, the node added from the key it printed, the host-key
// trust asked on the terminal, and the exit status of each failure.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "cliFixture.h"
#include "support/SshdTestServer.h"

namespace {

// Runs the install command against an sshd started for each test and judges it by its output, its
// exit status, the stored nodes and the server's own log. The fixture builds the target and the
// environment; a test then chooses what the installer on the server does with SetInstaller, and
// feeds the password and any answer through standard input, one per line in the order the client
// asks. Without a usable sshd the tests are skipped. Where a password is used, the tests also
// check that it never shows up in the output.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class CliInstall : public Cli {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, so server_ stays null and the test body does not
        // run.
        if (std::string why = SshdTestServer::SkipReason(); !why.empty()) GTEST_SKIP() << why;
        server_ = std::make_unique<SshdTestServer>(serverFolder_.path());
        // Start gives an empty text on success and otherwise the reason, which this comparison
        // prints.
        ASSERT_EQ(server_->Start(), "");
    }
    void TearDown() override {
        // TearDown runs after a skipped SetUp too, when there is no server.
        if (server_) server_->StopSimulator();
    }

    std::string Target() const { return "root@127.0.0.1:" + std::to_string(server_->Port()); }

    CliRun Install(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), {"install", "--ssh", Target()});
        // No agent of the person running the tests may answer for them.
        return Velmora(std::move(args), input,
                       {"VELMORA_TEST_CALL_TIMEOUT_MS=8000", "SSH_AUTH_SOCK="});
    }

    std::string KnownHosts() const {
        // Lies under the XDG_CONFIG_HOME that Env sets. If the file does not exist yet, nothing is
        // read and the result is an empty text.
        std::ifstream in(home_ / "config/VelmoraServer/known_hosts");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Declared before server_, so it is destroyed after it and the server's folder lasts as long
    // as the server.
    TempDir serverFolder_;
    std::unique_ptr<SshdTestServer> server_;
};

TEST_F(CliInstall, KeyLoginPrintsTheOutputAndAddsTheNode) {
    server_->SetInstaller(server_->SimulatorInstaller(VELMORA_WATCHDOG_SIM));
    // No standard input is given: the key file replaces the password and the fingerprint replaces
    // the question, so any prompt would find no answer.
    CliRun run = Install({"--identity", server_->KeyFile(), "--trust-host-key",
                          server_->HostKeyFingerprint(), "--name", "Tokyo", "--public"});
    ASSERT_EQ(run.status, 0) << run.out << run.err << server_->Log();
    EXPECT_TRUE(Contains(run.out, "Downloading the server software...\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "installation \xE2\x88\x9A\nvmnm://?ip=")) << run.out;
    EXPECT_TRUE(Contains(run.out, "Added \"Tokyo\"")) << run.out;

    nlohmann::json nodes = ListJson();
    ASSERT_EQ(nodes.size(), 1u) << nodes.dump();
    EXPECT_EQ(nodes[0]["NodeName"], "Tokyo");
    EXPECT_EQ(nodes[0]["Public"], true);
    EXPECT_TRUE(Contains(run.out, nodes[0]["ManagerKey"].get<std::string>()));
    // A host key trusted by option is remembered just like one accepted at the prompt.
    EXPECT_TRUE(Contains(KnownHosts(), "ssh-ed25519 ")) << KnownHosts();
}

TEST_F(CliInstall, APasswordFromStandardInputAndAFirstSeenHostKeyAcceptedOnTheTerminal) {
    server_->SetInstaller(server_->SimulatorInstaller(VELMORA_WATCHDOG_SIM));
    // The first line answers the password prompt, the second the question about the host key.
    CliRun run = Install({}, server_->Password() + "\ny\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err << server_->Log();
    EXPECT_TRUE(Contains(run.err, server_->HostKeyFingerprint())) << run.err;
    EXPECT_TRUE(Contains(run.out, "Trust this host key and go on? [y/N]")) << run.out;
    EXPECT_FALSE(Contains(run.out + run.err, server_->Password()));
    EXPECT_EQ(ListJson().size(), 1u);
    EXPECT_TRUE(Contains(server_->Log(), "Accepted password for root"));

    // Trusted from now on: no question, and a changed key is refused.
    server_->StopSimulator();
    // The server is down while its key is replaced, so the next Start comes up with the new one.
    server_->Stop();
    server_->ReplaceHostKey();
    ASSERT_EQ(server_->Start(), "");
    ::unlink(server_->FolderPath("curl-arguments").c_str());
    // The log already holds the accepted login from the first run; only what follows this mark
    // belongs to the second.
    const size_t logBefore = server_->Log().size();
    // The same input as before, so a "y" is waiting: the client has to refuse without asking, not
    // merely because nobody answered.
    CliRun changed = Install({}, server_->Password() + "\ny\n");
    EXPECT_EQ(changed.status, 1) << changed.out << changed.err;
    EXPECT_FALSE(Contains(changed.out, "[y/N]")) << changed.out;
    EXPECT_TRUE(Contains(changed.err, "WARNING: the host key of 127.0.0.1 has changed"))
        << changed.err;
    EXPECT_TRUE(Contains(changed.err, server_->HostKeyFingerprint())) << changed.err;
    EXPECT_EQ(server_->CurlArguments(), "") << "nothing ran on the changed host";
    // The text matches both "Accepted password for" and "Failed password for", so the password
    // must not even have been offered to the changed host.
    EXPECT_FALSE(Contains(server_->Log().substr(logBefore), "password for")) << server_->Log();
}

TEST_F(CliInstall, EachFailureNamesItsCauseWithItsExitStatus) {
    // The first case leaves the fingerprint out of its options and expects the client to suggest
    // it; the others pass it, so that they get past the host key to their own failure.
    const std::string trust = server_->HostKeyFingerprint();
    const struct {
        const char* what;
        std::string installer;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string says;
    } cases[] = {
        {"host key not trusted",
         "exit 0",
         {},
         server_->Password() + "\nn\n",
         1,
         "--trust-host-key " + trust},
        {"wrong password",
         "exit 0",
         {"--trust-host-key", trust},
         "not-the-password\n",
         1,
         "The server did not accept the password for user root."},
        {"installer fails",
         "echo 'no space left' >&2\nexit 3",
         {"--trust-host-key", trust},
         server_->Password() + "\n",
         1,
         "The installer failed with exit status 3. Its last lines:\nno space left"},
        {"no server key",
         "echo 'all done'",
         {"--trust-host-key", trust},
         server_->Password() + "\n",
         1,
         "The installer finished but printed no server key."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server_->SetInstaller(c.installer);
        CliRun run = Install(c.args, c.input);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_TRUE(Contains(run.err, c.says)) << run.err;
        EXPECT_FALSE(Contains(run.out + run.err, server_->Password()));
    }
    // Checked once for all cases, as they share one home: a node left by any of them would show
    // here.
    EXPECT_EQ(ListJson().size(), 0u);

    // With sshd stopped the connection itself fails, which is status 2, while the cases above
    // reached the server and ended in 1.
    server_->Stop();
    CliRun refused = Install({"--trust-host-key", trust}, server_->Password() + "\n");
    EXPECT_EQ(refused.status, 2) << refused.out << refused.err;
}

TEST_F(CliInstall, CtrlCCancelsTheInstallOnTheServer) {
    // The key comes only after the sleep, so a client that failed to cancel would later read it
    // and add the node.
    server_->SetInstaller("echo started\nsleep 30\necho 'vmnm://?ip=127.0.0.9&k=abc'");
    SpawnedProgram velmora(
        Argv({"install", "--ssh", Target(), "--trust-host-key", server_->HostKeyFingerprint()}),
        Env({"VELMORA_TEST_CALL_TIMEOUT_MS=8000", "SSH_AUTH_SOCK="}), home_.path(),
        server_->Password() + "\n");
    ASSERT_TRUE(velmora.Started());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Seeing this line proves that the installer is running on the server; an earlier signal would
    // test only the connecting phase. The wait ends after 30 s at the latest.
    while (!Contains(zumFile::MustReadFile(home_ / "stdout"), "started\n") &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(velmora.Pid(), SIGINT);
    // Five seconds is well short of the installer's 30 s sleep, so the client cannot pass by
    // waiting for it to finish.
    CliRun run = velmora.Finish(std::chrono::seconds(5));
    // The client reports the cancelling itself and exits with 1, where an interrupted refresh
    // gives 128 + SIGINT.
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, "The install was cancelled.")) << run.err;
    EXPECT_EQ(ListJson().size(), 0u);
}

TEST_F(CliInstall, AMistypedServerIsRefusedBeforeAnyConnection) {
    // In order: no host after the user, a bracket left open, a port above 65535, and a port that
    // is not a number.
    for (const std::string target : {"root@", "[::1", "host:99999", "host:ssh"}) {
        SCOPED_TRACE(target);
        CliRun run = Velmora({"install", "--ssh", target}, "x\n");
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(Contains(run.err, "velmora install: ")) << run.err;
    }
}

}  // namespace
