// Sessions by id, without a server: what Poll and Cancel do around Run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "sshInstall/sshInstall.h"

namespace {

using namespace std::chrono;
using sshInstall::Outcome;

// Reading as finished lets a polling loop with a stale id end instead of waiting forever.
TEST(SshInstallSessions, AnUnknownSessionReadsAsFinished) {
    sshInstall::Progress progress = sshInstall::Poll(-7);
    EXPECT_TRUE(progress.Finished);
    EXPECT_EQ(progress.CurrentStage, sshInstall::Stage::Done);
    EXPECT_EQ(progress.Output, "");
    sshInstall::Cancel(-7);  // nothing to cancel, nothing happens
}

TEST(SshInstallSessions, ACancelBeforeRunEndsTheRunAtOnce) {
    const int64_t id = sshInstall::Begin();
    EXPECT_NE(sshInstall::Begin(), id);
    // The session remembers the cancel, so the Run that comes later finds it already set.
    sshInstall::Cancel(id);
    sshInstall::Request request;
    request.Host = "127.0.0.1";
    request.Secret = sshInstall::SecretText("password");
    const auto start = steady_clock::now();
    sshInstall::Result result = sshInstall::Run(id, std::move(request));
    // Short enough to show that Run returns without waiting on a connection.
    EXPECT_LT(steady_clock::now() - start, milliseconds(100));
    EXPECT_EQ(result.Kind, Outcome::Cancelled);
    EXPECT_EQ(result.Message, "The install was cancelled.");
    EXPECT_TRUE(sshInstall::Poll(id).Finished);
}

TEST(SshInstallSessions, ASessionRunsOnce) {
    const int64_t id = sshInstall::Begin();
    sshInstall::Request invalid;  // no host: ends before any connection
    // Even a request that fails its check uses up the session.
    EXPECT_EQ(sshInstall::Run(id, std::move(invalid)).Kind, Outcome::InvalidRequest);
    sshInstall::Request again;
    again.Host = "127.0.0.1";
    // This request has a host, so the outcome comes from the used id and not from the request
    // check.
    EXPECT_EQ(sshInstall::Run(id, std::move(again)).Kind, Outcome::Cancelled);
    sshInstall::Progress progress = sshInstall::Poll(id);
    EXPECT_TRUE(progress.Finished);
    EXPECT_EQ(progress.CurrentStage, sshInstall::Stage::Done);
}

TEST(SecretText, AMoveLeavesNothingBehind) {
    sshInstall::SecretText first("correct horse battery staple");
    sshInstall::SecretText second(std::move(first));
    // Reading a moved-from object is intended: the source must be empty, so that no second copy of
    // the secret stays behind.
    EXPECT_TRUE(first.empty());
    EXPECT_STREQ(second.c_str(), "correct horse battery staple");
    sshInstall::SecretText third;
    // Move assignment is checked apart from move construction, since the two are separate
    // operations.
    third = std::move(second);
    EXPECT_TRUE(second.empty());
    EXPECT_STREQ(third.c_str(), "correct horse battery staple");
    third.Wipe();
    EXPECT_TRUE(third.empty());
}

}  // namespace
