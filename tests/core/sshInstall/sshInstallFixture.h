// Installs against a real sshd on loopback: each test has its own server, its
// own known-hosts file (under its own XDG_CONFIG_HOME) and short bounds.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sshInstall/sshInstall.h"
#include "support/SshdTestServer.h"
#include "support/TempDir.h"

class SshInstallTest : public ::testing::Test {
  protected:
    void SetUp() override;

    // Root with the server's key file; the host key is trusted by fingerprint.
    sshInstall::Request KeyRequest() const;
    sshInstall::Request PasswordRequest(const std::string& password) const;

    struct Ran {
        sshInstall::Result result;
        std::string output;                     // every line Poll handed out
        std::vector<sshInstall::Stage> stages;  // the stages Poll saw, each once, in order
        std::chrono::milliseconds took{0};
        std::chrono::steady_clock::time_point returnedAt;  // when Run returned
    };
    // Runs the install on a thread of its own while this thread polls every
    // 20 ms, as the window does. `onPoll` sees the session id and the output
    // so far after each poll. Bounded: after a minute the install is cancelled.
    Ran Install(sshInstall::Request request,
                const std::function<void(int64_t, const std::string&)>& onPoll = {});

    std::string KnownHosts() const;

    TempDir home_;
    TempDir serverFolder_;
    std::unique_ptr<SshdTestServer> server_;
};

// The server key line of an installer's output, or empty.
std::string ServerKeyLine(const std::string& output);
