// The added entries of the install over SSH, through the exported symbols: the
// request's password leaves no trace in the caller's block or record, and a
// run's outcome and stage cross the table. Whole installs against a real sshd
// are tested in sshInstall/ and through the command line and the window.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "VelmoraSshInstall.h"
#include "support/MappedFiles.h"
#include "velmoraCoreExports.h"
#include "zumRspLib/zumRspLib.h"

namespace {

const std::string kPassword = "correct horse battery staple 2718";

// Set once a test of this program has reached the server with an install.
bool installRan = false;

bool BlockHolds(const uint8_t* data, int64_t size, const std::string& text) {
    return ::memmem(data, size_t(size), text.data(), text.size()) != nullptr;
}

// A loopback port nobody listens on: bound, then closed.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST(SshInstallEntries, ThePasswordIsWipedFromTheCallersBlockAndRecord) {
    vmBridge::SshInstallRequest request;
    request.Host = "127.0.0.1";
    request.Port = 22;
    request.User = "root";
    request.Method = "neither";  // refused at once, after the block was read
    request.Secret = kPassword;

    zumRspLib::Writer args;
    args.WriteInt(vmBridge::SshInstallBegin());
    rsp::WriteRecord(args, request);
    uint8_t* data = nullptr;
    int64_t size = 0;
    args.HandBack(&data, &size);
    ASSERT_TRUE(BlockHolds(data, size, kPassword));
    ::SshInstallRun(&data, &size);
    EXPECT_FALSE(BlockHolds(data, size, kPassword));
    zumRspLib::Reader result(data, size);
    const auto refused = rsp::ReadRecord<vmBridge::SshInstallResult>(result);
    EXPECT_EQ(refused.Outcome, "invalidRequest");
    EXPECT_EQ(refused.Message, "Choose how to log in: a password, a key file or the SSH agent.");
    std::free(data);

    // The bridge's call wipes the caller's copy once it has handed it over.
    vmBridge::SshInstallResult again =
        vmBridge::SshInstallRun(vmBridge::SshInstallBegin(), request);
    EXPECT_EQ(again.Outcome, "invalidRequest");
    EXPECT_EQ(request.Secret, "");
}

TEST(SshInstallEntries, ARunsOutcomeAndStageCrossTheTable) {
    vmBridge::SshInstallRequest request;
    request.Host = "127.0.0.1";
    request.Port = ClosedPort();
    request.User = "root";
    request.Method = "password";
    request.Secret = kPassword;
    const int64_t id = vmBridge::SshInstallBegin();
    EXPECT_GT(id, 0);
    EXPECT_EQ(vmBridge::SshInstallPoll(id).Stage, vmBridge::kSshConnecting);

    vmBridge::SshInstallResult result = vmBridge::SshInstallRun(id, request);
    installRan = true;
    EXPECT_EQ(result.Outcome, "refused") << result.Message;
    EXPECT_TRUE(result.networkError);
    EXPECT_EQ(result.ExitStatus, -1);
    EXPECT_NE(result.Message.find(std::to_string(request.Port)), std::string::npos)
        << result.Message;
    vmBridge::SshInstallProgress progress = vmBridge::SshInstallPoll(id);
    EXPECT_TRUE(progress.Finished);

    // A cancelled session runs nothing, and an unknown one reads as finished.
    const int64_t cancelled = vmBridge::SshInstallBegin();
    vmBridge::SshInstallCancel(cancelled);
    request.Secret = kPassword;
    EXPECT_EQ(vmBridge::SshInstallRun(cancelled, request).Outcome, vmBridge::kSshCancelled);
    EXPECT_TRUE(vmBridge::SshInstallPoll(cancelled).Finished);
    EXPECT_TRUE(vmBridge::SshInstallPoll(987654321).Finished);
}

TEST(SshInstallEntries, LibsshIsLoadedByTheFirstInstallNotWithTheCore) {
    // This program does not link libssh itself: only the core's install can bring it in.
    if (installRan) GTEST_SKIP() << "an earlier test in this process ran an install";
    vmBridge::SshInstallRequest request;
    request.Host = "127.0.0.1";
    request.Port = 0;  // refused before any connection is tried
    request.User = "root";
    request.Method = "password";
    EXPECT_EQ(vmBridge::SshInstallRun(vmBridge::SshInstallBegin(), request).Outcome,
              "invalidRequest");
    EXPECT_FALSE(IsMapped("/libssh.so"));

    request.Port = ClosedPort();
    const vmBridge::SshInstallResult result =
        vmBridge::SshInstallRun(vmBridge::SshInstallBegin(), request);
    EXPECT_EQ(result.Outcome, "refused") << result.Message;
    EXPECT_TRUE(IsMapped("/libssh.so"));
}

}  // namespace
