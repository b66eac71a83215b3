// Whole installs against a real sshd on loopback: the install command, the
// host-key trust, what the installer's end means, cancel and the time limit.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "sshInstallFixture.h"
#include "vm2Client/vm2Client.h"

namespace {

using namespace std::chrono;
using sshInstall::Outcome;
using sshInstall::Stage;

// The body of a shell script that prints a well-formed key with no server behind it and ends with
// status 0. The closing newline matters, because one test appends "exit 1" to it.
constexpr const char* kPrintsKey =
    "echo 'installation \xE2\x88\x9A'\necho 'vmnm://?ip=127.0.0.9&k=abc'\n";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A loopback socket that takes connections into its backlog and never speaks.
struct SilentListener {
    SilentListener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, so the kernel picks a free one; getsockname below reads back which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 8);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    // Closing -1 merely fails, so a test may close the socket early if it sets fd to -1.
    ~SilentListener() { ::close(fd); }
    int fd = -1;
    int port = 0;
};

TEST_F(SshInstallTest, KeyLoginRunsTheInstallCommandAndHandsBackTheServerKey) {
    server_->SetInstaller(server_->SimulatorInstaller(VELMORA_WATCHDOG_SIM));
    Ran ran = Install(KeyRequest());
    // Prints the output and the server's log on failure, since the result alone rarely tells which
    // side went wrong.
    ASSERT_EQ(ran.result.Kind, Outcome::Installed) << ran.result.Message << "\n"
                                                   << ran.output << "\n"
                                                   << server_->Log();
    const std::string printed = ServerKeyLine(ran.output);
    EXPECT_FALSE(printed.empty()) << ran.output;
    // The scanner's key must be the very line the installer printed, found here by a separate
    // search.
    EXPECT_EQ(ran.result.ServerKey, printed);
    EXPECT_EQ(ran.result.Message, "");
    EXPECT_EQ(ran.result.ExitStatus, 0);
    EXPECT_FALSE(ran.result.NetworkError);
    EXPECT_EQ(ran.result.HostKeyType, "ssh-ed25519");
    EXPECT_EQ(ran.result.HostKeyFingerprint, server_->HostKeyFingerprint());
    // Line by line and in order, as the installer printed them.
    EXPECT_TRUE(Contains(ran.output,
                         "Downloading the server software...\nStarting the watchdog...\n"
                         "installation \xE2\x88\x9A\n" +
                             printed + "\n"))
        << ran.output;
    EXPECT_EQ(ran.stages, (std::vector<Stage>{Stage::Connecting, Stage::Installing, Stage::Done}));
    // The guide's own command ran unchanged: curl fetched the installer from
    // the download address into /tmp/vmVpnServer and made it executable.
    EXPECT_EQ(server_->CurlArguments(), "-L\n" + vm2Client::GetVmVpnServerDownloadUrl() + "\n");
    // The struct keyword is needed because the function stat has the same name.
    struct stat installer {};
    ASSERT_EQ(::stat(server_->FolderPath("server-tmp/vmVpnServer").c_str(), &installer), 0);
    EXPECT_TRUE(installer.st_mode & S_IXUSR);
    server_->StopSimulator();
}

TEST_F(SshInstallTest, AFirstConnectionIsTrustedOnlyWithTheFingerprintTheHostShows) {
    server_->SetInstaller(kPrintsKey);
    // A password login is used so that a password sent too early would show up in the server's
    // log.
    sshInstall::Request first = PasswordRequest(server_->Password());
    first.TrustedHostKey.clear();
    Ran asked = Install(std::move(first));
    EXPECT_EQ(asked.result.Kind, Outcome::UnknownHostKey) << asked.result.Message;
    EXPECT_EQ(asked.result.HostKeyType, "ssh-ed25519");
    EXPECT_EQ(asked.result.HostKeyFingerprint, server_->HostKeyFingerprint());
    EXPECT_TRUE(Contains(asked.result.Message, server_->HostKeyFingerprint()));
    EXPECT_TRUE(Contains(asked.result.Message, "first connection to 127.0.0.1"));
    EXPECT_FALSE(asked.result.NetworkError);
    // Nothing was trusted, nothing ran, and the password never left.
    EXPECT_EQ(KnownHosts(), "");
    EXPECT_EQ(server_->CurlArguments(), "");
    // sshd logs "password for" with accepted and failed attempts alike, so its absence means none
    // was made.
    EXPECT_FALSE(Contains(server_->Log(), "password for")) << server_->Log();

    // A fingerprint that is not the host's is no trust either.
    sshInstall::Request other = PasswordRequest(server_->Password());
    // Has the right form but the wrong value: a SHA-256 digest is 32 bytes, which is 43 base64
    // characters without padding.
    other.TrustedHostKey = "SHA256:" + std::string(43, 'A');
    Ran refused = Install(std::move(other));
    EXPECT_EQ(refused.result.Kind, Outcome::UnknownHostKey);
    EXPECT_TRUE(Contains(refused.result.Message, "not the key you trusted"));
    EXPECT_EQ(KnownHosts(), "");

    // The fingerprint shown: remembered in OpenSSH's format, then installed.
    sshInstall::Request trusted = PasswordRequest(server_->Password());
    // The space and newline stand for a fingerprint pasted with its surroundings; they must not
    // make it differ.
    trusted.TrustedHostKey = " " + asked.result.HostKeyFingerprint + "\n";
    Ran installed = Install(std::move(trusted));
    ASSERT_EQ(installed.result.Kind, Outcome::Installed) << installed.result.Message;
    EXPECT_EQ(installed.result.ServerKey, "vmnm://?ip=127.0.0.9&k=abc");
    // OpenSSH puts the host in brackets with its port when the port isn't 22.
    const std::string hostField = "[127.0.0.1]:" + std::to_string(server_->Port());
    const std::string known = KnownHosts();
    // The key blob starts with a four-byte length whose first three bytes are zero, and three zero
    // bytes are "AAAA" in base64.
    EXPECT_TRUE(known.starts_with(hostField + " ssh-ed25519 AAAA")) << known;
    // Three attempts leave one entry, the one from the attempt whose fingerprint matched.
    EXPECT_EQ(std::count(known.begin(), known.end(), '\n'), 1) << known;
    // Asks OpenSSH's own tool whether it can read the entry; -F exits with 0 only if the host is
    // found. The quotes keep the shell from treating the brackets as a pattern.
    const std::string lookup = "ssh-keygen -F '" + hostField + "' -f '" +
                               sshInstall::KnownHostsPath() + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(lookup.c_str()), 0) << "ssh-keygen does not find the entry";

    // Later connections need no trust.
    sshInstall::Request again = KeyRequest();
    // With no fingerprint in the request, only the remembered entry can vouch for the host. It
    // also holds for another login method than the one that stored it.
    again.TrustedHostKey.clear();
    EXPECT_EQ(Install(std::move(again)).result.Kind, Outcome::Installed);
}

TEST_F(SshInstallTest, AChangedHostKeyIsRefusedBeforeAnyLogin) {
    server_->SetInstaller(kPrintsKey);
    // Writes the known-hosts entry that the later attempts collide with.
    ASSERT_EQ(Install(KeyRequest()).result.Kind, Outcome::Installed);
    const std::string trusted = KnownHosts();
    // Saved now, because after the replacement the server reports the new key's fingerprint.
    const std::string oldFingerprint = server_->HostKeyFingerprint();

    server_->Stop();
    server_->ReplaceHostKey();
    // The known-hosts entry names host and port together, so the server has to come back on the
    // same port for the key to count as changed rather than unknown.
    ASSERT_EQ(server_->Start(), "");
    ::unlink(server_->FolderPath("curl-arguments").c_str());
    // The log may already hold lines from the first install, so only what comes after this length
    // is searched.
    const size_t logBefore = server_->Log().size();
    // Neither without a fingerprint nor with the new key's own one.
    for (const std::string& offered : {std::string(), server_->HostKeyFingerprint()}) {
        sshInstall::Request request = PasswordRequest(server_->Password());
        // The new key's own fingerprint would be enough on a first connection, but it must not
        // override an entry that says otherwise.
        request.TrustedHostKey = offered;
        Ran ran = Install(std::move(request));
        EXPECT_EQ(ran.result.Kind, Outcome::HostKeyChanged) << ran.result.Message;
        EXPECT_EQ(ran.result.HostKeyFingerprint, server_->HostKeyFingerprint());
        EXPECT_NE(ran.result.HostKeyFingerprint, oldFingerprint);
        EXPECT_TRUE(
            ran.result.Message.starts_with("WARNING: the host key of 127.0.0.1 has changed"))
            << ran.result.Message;
        EXPECT_TRUE(Contains(ran.result.Message, sshInstall::KnownHostsPath()));
        EXPECT_FALSE(ran.result.NetworkError);
    }
    // The old entry stays as it was, so a refused attempt can't prepare the way for the next one.
    EXPECT_EQ(KnownHosts(), trusted);
    // The record of the first install's curl call was deleted above, so anything here would come
    // from a refused attempt.
    EXPECT_EQ(server_->CurlArguments(), "");
    EXPECT_FALSE(Contains(server_->Log().substr(logBefore), "password for")) << server_->Log();
}

// Only status 0 together with a printed key counts as installed. A key printed before a failure is
// withheld, and a clean end without a key has an outcome of its own.
TEST_F(SshInstallTest, TheInstallersEndDecidesTheOutcome) {
    const struct {
        const char* what;
        std::string installer;
        Outcome kind;
        // Stays -1 when a signal ended the installer, since there is no exit status then.
        int exitStatus;
        // Parts of the message that must appear. A leading \n checks that the output line starts
        // on a line of its own.
        std::vector<std::string> messageHas;
    } cases[] = {
        {"exits with 3",
         "echo 'step one'\necho 'E: no space left on device' >&2\nexit 3\n",
         Outcome::InstallerFailed,
         3,
         {"The installer failed with exit status 3. Its last lines:\n", "\nstep one",
          "\nE: no space left on device"}},
        {"prints a key but fails",
         std::string(kPrintsKey) + "exit 1\n",
         Outcome::InstallerFailed,
         1,
         {"exit status 1", "installation"}},
        {"is killed",
         "echo 'about to crash'\nkill -SEGV $$\n",
         Outcome::InstallerFailed,
         -1,
         {"stopped by the signal SEGV", "\nabout to crash"}},
        {"prints no key",
         "echo 'all done'\n",
         Outcome::NoServerKey,
         0,
         {"The installer finished but printed no server key."}},
        {"prints nothing and fails",
         "exit 2\n",
         Outcome::InstallerFailed,
         2,
         {"exit status 2. It printed nothing."}},
    };
    for (const auto& c : cases) {
        // Names the case in each failure message, as all cases share the same checks.
        SCOPED_TRACE(c.what);
        server_->SetInstaller(c.installer);
        Ran ran = Install(KeyRequest());
        EXPECT_EQ(ran.result.Kind, c.kind) << ran.result.Message;
        EXPECT_EQ(ran.result.ExitStatus, c.exitStatus);
        EXPECT_EQ(ran.result.ServerKey, "");
        EXPECT_FALSE(ran.result.NetworkError);
        for (const std::string& part : c.messageHas)
            EXPECT_TRUE(Contains(ran.result.Message, part)) << ran.result.Message;
    }
}

TEST_F(SshInstallTest, ARefusedConnectionIsANetworkFailure) {
    SilentListener taken;  // a port that is surely not sshd's, then closed
    const int port = taken.port;
    ::close(taken.fd);
    // Keeps the destructor from closing this number again; by then it could belong to another
    // descriptor, such as the install's own socket.
    taken.fd = -1;
    sshInstall::Request request = KeyRequest();
    request.Port = port;
    Ran ran = Install(std::move(request));
    EXPECT_EQ(ran.result.Kind, Outcome::Refused);
    EXPECT_TRUE(ran.result.NetworkError);
    // The whole text is compared, including the port, because the user is to act on it.
    EXPECT_EQ(ran.result.Message, "The server 127.0.0.1 refused the connection on port " +
                                      std::to_string(port) +
                                      ". Check the port, and that SSH is running on the server.");
    // A refusal comes back at once, so the run must not sit out a longer wait.
    EXPECT_LT(ran.took, seconds(5));
}

TEST_F(SshInstallTest, ACancelDuringTheInstallStopsItWithinASecond) {
    // The sleep runs in the background and the shell waits for it, because a shell runs a trap
    // only after a foreground command ends, whereas wait is interrupted at once. The trap leaves a
    // file as proof that the signal arrived.
    server_->SetInstaller(
        "trap 'echo stopped > $SERVER/installer-stopped; exit 130' INT HUP TERM\n"
        "echo working\nsleep 60 &\nwait $!\necho 'not cancelled'\n");
    // The zero value means not cancelled yet. onPoll runs on the test's own thread, so no lock is
    // needed.
    steady_clock::time_point cancelledAt{};
    Ran ran = Install(KeyRequest(), [&](int64_t id, const std::string& output) {
        // Waits for the script's first line, so the cancel hits a running installer, and cancels
        // only once.
        if (cancelledAt == steady_clock::time_point{} && Contains(output, "working\n")) {
            cancelledAt = steady_clock::now();
            sshInstall::Cancel(id);
        }
    });
    ASSERT_NE(cancelledAt, steady_clock::time_point{}) << "the output never came";
    EXPECT_EQ(ran.result.Kind, Outcome::Cancelled);
    EXPECT_EQ(ran.result.Message, "The install was cancelled.");
    // Measured up to the moment Run returned, so the polling interval and the join don't count.
    EXPECT_LE(ran.returnedAt - cancelledAt, seconds(1));
    EXPECT_FALSE(Contains(ran.output, "not cancelled"));
    // The installer was told to stop.
    const auto until = steady_clock::now() + seconds(5);
    // Run returns without waiting for the remote script to clean up, so the file may appear a
    // little later; five seconds is the most this waits.
    while (::access(server_->FolderPath("installer-stopped").c_str(), F_OK) != 0 &&
           steady_clock::now() < until)
        std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(::access(server_->FolderPath("installer-stopped").c_str(), F_OK), 0)
        << server_->Log();
}

TEST_F(SshInstallTest, ACancelWhileTheServerDoesNotAnswerEndsWithinASecond) {
    // The kernel completes the TCP connection from the backlog, but no SSH greeting ever comes, so
    // the client is left waiting inside the handshake.
    SilentListener silent;
    sshInstall::Request request = KeyRequest();
    request.Port = silent.port;
    steady_clock::time_point cancelledAt{};
    const auto start = steady_clock::now();
    Ran ran = Install(std::move(request), [&](int64_t id, const std::string&) {
        // There is no output to wait for here, so 300 ms gives the client time to connect and
        // start waiting.
        if (cancelledAt == steady_clock::time_point{} &&
            steady_clock::now() - start > milliseconds(300)) {
            cancelledAt = steady_clock::now();
            sshInstall::Cancel(id);
        }
    });
    EXPECT_EQ(ran.result.Kind, Outcome::Cancelled) << ran.result.Message;
    // If the run had ended before the cancel, cancelledAt would still be zero and the difference
    // far above a second.
    EXPECT_LE(ran.returnedAt - cancelledAt, seconds(1));
}

TEST_F(SshInstallTest, TheTimeLimitStopsTheInstallAndKeepsItsOutput) {
    server_->SetInstaller("echo 'step 1'\necho 'step 2'\nsleep 60\necho 'step 3'\n");
    sshInstall::Request request = KeyRequest();
    // Far below the script's 60-second sleep, so the limit strikes between step 2 and step 3.
    request.TimeLimit = seconds(2);
    Ran ran = Install(std::move(request));
    EXPECT_EQ(ran.result.Kind, Outcome::TimedOut);
    EXPECT_EQ(ran.result.Message,
              "The install did not finish within 2 seconds and was stopped. Its output so far is "
              "kept above.");
    // Compared exactly: the lines before the limit are kept, and neither step 3 nor the time-limit
    // message is mixed into the output.
    EXPECT_EQ(ran.output, "step 1\nstep 2\n");
    // Two seconds for the limit and at most two more for stopping, so the sleep isn't waited out.
    EXPECT_LT(ran.took, seconds(4));
}

}  // namespace
