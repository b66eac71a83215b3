/*
 * Starts a test sshd and drives installs against it from two threads: Run blocks on one while the
 * test's own thread polls for output and stages. The request builders ask the server for its port,
 * user and fingerprint, so they work only after SetUp has started it.
 */
#include "sshInstallFixture.h"

#include <stdlib.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

using namespace std::chrono;

// The timeout is set without overwriting, so a value from outside wins, while the config folder is
// replaced for each test. Unsetting the agent socket keeps a running ssh-agent out of the logins.
void SshInstallTest::SetUp() {
    // GTEST_SKIP returns from SetUp, so server_ stays null and the test body doesn't run.
    if (std::string why = SshdTestServer::SkipReason(); !why.empty()) GTEST_SKIP() << why;
    // Read once per process, before the first bound is taken.
    ::setenv("VELMORA_TEST_CALL_TIMEOUT_MS", "8000", 0);
    ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
    ::unsetenv("SSH_AUTH_SOCK");
    server_ = std::make_unique<SshdTestServer>(serverFolder_.path());
    ASSERT_EQ(server_->Start(), "");
}

sshInstall::Request SshInstallTest::KeyRequest() const {
    sshInstall::Request request;
    request.Host = "127.0.0.1";
    request.Port = server_->Port();
    request.User = server_->User();
    request.Method = sshInstall::AuthMethod::KeyFile;
    request.KeyFile = server_->KeyFile();
    request.TrustedHostKey = server_->HostKeyFingerprint();
    return request;
}

sshInstall::Request SshInstallTest::PasswordRequest(const std::string& password) const {
    // Keeps the trusted fingerprint of the key request; a test of an unknown host has to clear it.
    sshInstall::Request request = KeyRequest();
    request.Method = sshInstall::AuthMethod::Password;
    request.KeyFile.clear();
    request.Secret = sshInstall::SecretText(password);
    return request;
}

SshInstallTest::Ran SshInstallTest::Install(
    sshInstall::Request request, const std::function<void(int64_t, const std::string&)>& onPoll) {
    Ran ran;
    const int64_t id = sshInstall::Begin();
    const auto start = steady_clock::now();
    std::atomic<bool> returned{false};
    std::thread runner([&] {
        ran.result = sshInstall::Run(id, std::move(request));
        ran.returnedAt = steady_clock::now();
        ran.took = duration_cast<milliseconds>(ran.returnedAt - start);
        returned = true;
    });
    const auto until = start + minutes(1);
    while (true) {
        sshInstall::Progress progress = sshInstall::Poll(id);
        ran.output += progress.Output;
        if (ran.stages.empty() || ran.stages.back() != progress.CurrentStage)
            ran.stages.push_back(progress.CurrentStage);
        // Checked after the output and stage are taken, so the last poll's lines aren't lost.
        // onPoll doesn't see that poll.
        if (progress.Finished) break;
        if (onPoll) onPoll(id, ran.output);
        if (steady_clock::now() > until) {
            ADD_FAILURE() << "the install did not end within a minute";
            sshInstall::Cancel(id);
            break;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    // Run may still be returning when Poll says finished. Only the join makes the result and times
    // written by the runner readable here.
    runner.join();
    EXPECT_TRUE(returned);
    return ran;
}

// A file that doesn't exist reads as an empty string, which tests use to show that nothing was
// trusted.
std::string SshInstallTest::KnownHosts() const {
    std::ifstream in(sshInstall::KnownHostsPath());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ServerKeyLine(const std::string& output) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("vmnm://?")) return line;
    return "";
}
