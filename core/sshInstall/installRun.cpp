#include "sshInstall/installRun.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "callTimeouts/callTimeouts.h"
#include "guide/guide.h"
#include "sshInstall/installMessages.h"
#include "sshInstall/knownHosts.h"
#include "sshInstall/outputScanner.h"
#include "sshInstall/sshLibrary.h"
#include "sshInstall/sshLogin.h"
#include "sshInstall/tcpDial.h"
#include "zumLog/zumLog.h"

namespace sshInstall {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long one wait for the installer's output lasts before the cancel and the
// time limit are looked at again.
constexpr int kOutputPollMs = 100;

std::string Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

std::optional<Result> CheckRequest(const Request& request) {
    if (Trimmed(request.Host).empty())
        return Failure(Outcome::InvalidRequest, texts::InvalidHost());
    if (request.User.empty()) return Failure(Outcome::InvalidRequest, texts::InvalidUser());
    if (request.Port < 1 || request.Port > 65535)
        return Failure(Outcome::InvalidRequest, texts::InvalidPort());
    if (request.Method == AuthMethod::KeyFile && request.KeyFile.empty())
        return Failure(Outcome::InvalidRequest, texts::NoKeyFile());
    return std::nullopt;
}

// The exit signal's name, when the installer was ended by one.
void NoteExitSignal(ssh_session, ssh_channel, const char* signal, int, const char*, const char*,
                    void* name) {
    *static_cast<std::string*>(name) = signal ? signal : "?";
}

// One install on one connection. The socket is the core's own (so that a
// cancel can shut it down under libssh's feet); libssh works on a duplicate
// of it, which it closes itself.
class Installer {
  public:
    Installer(Session& session, Request request)
        : session_(session),
          request_(std::move(request)),
          host_(Trimmed(request_.Host)),
          limit_(callTimeouts::SshInstall(request_.TimeLimit)),
          deadline_(Clock::now() + limit_) {}
    ~Installer() { Close(); }
    Installer(const Installer&) = delete;
    Installer& operator=(const Installer&) = delete;

    Result Run() {
        if (auto invalid = CheckRequest(request_)) return *invalid;
        std::string loadError;
        lib_ = OpenSshLibrary(loadError);
        if (!lib_) return Failure(Outcome::ConnectionLost, texts::ConnectionLost(loadError));
        if (auto failed = Connect()) return *failed;
        if (auto failed = CheckHostKey()) return *failed;
        Result login = LogIn(*lib_, ssh_.get(), request_);
        if (login.Kind != Outcome::Installed) return WithHostKey(Cancelled() ? Stopped() : login);
        if (auto failed = StartInstaller()) return WithHostKey(*failed);
        return WithHostKey(Install());
    }

  private:
    bool Cancelled() const { return session_.Cancelled(); }

    Result Stopped() const { return Failure(Outcome::Cancelled, texts::Cancelled()); }

    // A failure of libssh after the connection was made: the cancel's doing,
    // or a lost connection.
    Result Lost() const {
        if (Cancelled()) return Stopped();
        return Failure(Outcome::ConnectionLost,
                       texts::ConnectionLost(lib_->ssh_get_error(ssh_.get())));
    }

    Result WithHostKey(Result result) const {
        result.HostKeyType = hostKey_.Type;
        result.HostKeyFingerprint = hostKey_.Fingerprint;
        return result;
    }

    // Each wait for the server: the connect bound, within the whole limit.
    Clock::time_point StepDeadline() const {
        return std::min(deadline_, Clock::now() + callTimeouts::SshConnect());
    }

    std::optional<Result> Connect() {
        Dialed dialed =
            DialTcp(host_, request_.Port, StepDeadline(), [this] { return Cancelled(); });
        switch (dialed.Why) {
            case Dialed::kNone:
                break;
            case Dialed::kCancelled:
                return Stopped();
            case Dialed::kNameNotFound:
                return Failure(Outcome::Unreachable, texts::HostNotFound(host_));
            case Dialed::kNoAnswer:
                if (Clock::now() >= deadline_)
                    return Failure(Outcome::TimedOut, texts::TimedOut(limit_));
                return Failure(Outcome::Unreachable, texts::NoAnswer(host_, request_.Port));
            case Dialed::kRefused:
                return Failure(Outcome::Refused, texts::Refused(host_, request_.Port));
            case Dialed::kUnreachable:
                return Failure(Outcome::Unreachable,
                               texts::Unreachable(host_, request_.Port, dialed.Detail));
        }
        fd_ = dialed.Fd;
        if (!session_.AttachSocket(fd_)) return Stopped();
        ::fstat(fd_, &socketStat_);

        ssh_ = {lib_->ssh_new(), lib_->ssh_free};
        libsshFd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        if (!ssh_ || libsshFd_ < 0)
            return Failure(Outcome::ConnectionLost, texts::ConnectionLost("out of resources"));
        const std::string knownHosts = KnownHostsPath();
        const std::string host =
            host_.front() == '[' && host_.back() == ']' ? host_.substr(1, host_.size() - 2) : host_;
        const long timeoutSeconds = std::max<long>(
            1, std::chrono::ceil<std::chrono::seconds>(callTimeouts::SshConnect()).count());
        const int processConfig = 0;
        socket_t fd = libsshFd_;
        // The user's ~/.ssh/config is not read: it could name commands to run
        // (ProxyCommand) and other known-hosts files.
        lib_->ssh_options_set(ssh_.get(), SSH_OPTIONS_PROCESS_CONFIG, &processConfig);
        lib_->ssh_options_set(ssh_.get(), SSH_OPTIONS_HOST, host.c_str());
        lib_->ssh_options_set(ssh_.get(), SSH_OPTIONS_PORT, &request_.Port);
        lib_->ssh_options_set(ssh_.get(), SSH_OPTIONS_USER, request_.User.c_str());
        lib_->ssh_options_set(ssh_.get(), SSH_OPTIONS_KNOWNHOSTS, knownHosts.c_str());
        lib_->ssh_options_set(ssh_.get(), SSH_OPTIONS_GLOBAL_KNOWNHOSTS, knownHosts.c_str());
        lib_->ssh_options_set(ssh_.get(), SSH_OPTIONS_TIMEOUT, &timeoutSeconds);
        lib_->ssh_options_set(ssh_.get(), SSH_OPTIONS_FD, &fd);
        if (lib_->ssh_connect(ssh_.get()) != SSH_OK) {
            if (Cancelled()) return Stopped();
            return Failure(Outcome::ConnectionLost,
                           texts::NoSsh(host_, request_.Port, lib_->ssh_get_error(ssh_.get())));
        }
        return std::nullopt;
    }

    std::optional<Result> CheckHostKey() {
        hostKey_ = sshInstall::CheckHostKey(*lib_, ssh_.get());
        switch (hostKey_.Is) {
            case HostKeySeen::kKnown:
                return std::nullopt;
            case HostKeySeen::kChanged:
                return WithHostKey(
                    Failure(Outcome::HostKeyChanged,
                            texts::HostKeyChanged(host_, hostKey_.Type, hostKey_.Fingerprint,
                                                  KnownHostsPath())));
            case HostKeySeen::kError:
                if (Cancelled()) return Stopped();
                return WithHostKey(
                    Failure(Outcome::KnownHostsUnusable,
                            texts::KnownHostsUnusable(KnownHostsPath(), hostKey_.Error)));
            case HostKeySeen::kUnknown:
                break;
        }
        const std::string trusted = Trimmed(request_.TrustedHostKey);
        if (trusted.empty()) {
            return WithHostKey(
                Failure(Outcome::UnknownHostKey,
                        texts::UnknownHostKey(host_, hostKey_.Type, hostKey_.Fingerprint)));
        }
        if (trusted != hostKey_.Fingerprint) {
            return WithHostKey(
                Failure(Outcome::UnknownHostKey,
                        texts::OtherTrustedHostKey(host_, hostKey_.Type, hostKey_.Fingerprint)));
        }
        if (std::string error = TrustHostKey(*lib_, ssh_.get()); !error.empty()) {
            return WithHostKey(Failure(Outcome::KnownHostsUnusable,
                                       texts::KnownHostsUnusable(KnownHostsPath(), error)));
        }
        return std::nullopt;
    }

    std::optional<Result> StartInstaller() {
        channel_ = {lib_->ssh_channel_new(ssh_.get()), lib_->ssh_channel_free};
        if (!channel_ || lib_->ssh_channel_open_session(channel_.get()) != SSH_OK) return Lost();
        callbacks_.userdata = &exitSignal_;
        callbacks_.channel_exit_signal_function = NoteExitSignal;
        ssh_callbacks_init(&callbacks_);
        lib_->ssh_set_channel_callbacks(channel_.get(), &callbacks_);
        // On a terminal, as when the user pastes the command into ssh: the
        // installer behaves as it was made to, and a closed connection hangs
        // it up. A server that refuses terminals still runs the command.
        hasTerminal_ =
            lib_->ssh_channel_request_pty_size(channel_.get(), "xterm", 120, 40) == SSH_OK;
        if (Cancelled()) return Stopped();
        const std::string command = guide::GetInstallWatchdogShellCommand();
        if (lib_->ssh_channel_request_exec(channel_.get(), command.c_str()) != SSH_OK)
            return Lost();
        return std::nullopt;
    }

    // Stops the installer as a person at the terminal would: Ctrl-C, then the
    // hang-up of the closed connection. Without a terminal only a TERM signal
    // can be asked for (OpenSSH refuses it for root). Nothing waits for the
    // server: the rest is left to Close.
    Result StopInstaller(Result why) {
        lib_->ssh_set_blocking(ssh_.get(), 0);
        if (hasTerminal_) {
            lib_->ssh_channel_write(channel_.get(), "\x03", 1);
        } else {
            lib_->ssh_channel_request_send_signal(channel_.get(), "TERM");
        }
        lib_->ssh_channel_close(channel_.get());
        session_.AddLines(scanner_.Finish());
        return why;
    }

    Result Install() {
        session_.SetStage(Stage::Installing);
        session_.SetWatchingCancel(true);
        std::optional<Result> stopped = StreamOutput();
        session_.SetWatchingCancel(false);
        if (stopped) return *stopped;
        session_.AddLines(scanner_.Finish());

        Result result;
        result.ExitStatus = lib_->ssh_channel_get_exit_status(channel_.get());
        if (Cancelled()) return Stopped();
        const std::vector<std::string> tail = scanner_.Tail();
        if (!exitSignal_.empty()) {
            result = Failure(Outcome::InstallerFailed, texts::InstallerKilled(exitSignal_, tail));
        } else if (result.ExitStatus < 0) {
            result = Failure(Outcome::InstallerFailed, texts::InstallerNoStatus(tail));
        } else if (result.ExitStatus != 0) {
            const int status = result.ExitStatus;
            result = Failure(Outcome::InstallerFailed, texts::InstallerFailed(status, tail));
            result.ExitStatus = status;
        } else if (scanner_.ServerKey().empty()) {
            result = Failure(Outcome::NoServerKey, texts::NoServerKey());
            result.ExitStatus = 0;
        } else {
            result.Kind = Outcome::Installed;
            result.ServerKey = scanner_.ServerKey();
        }
        return result;
    }

    // Reads both streams until the installer's end, the cancel or the time limit.
    std::optional<Result> StreamOutput() {
        char buffer[16 * 1024];
        while (true) {
            if (Cancelled()) return StopInstaller(Stopped());
            if (Clock::now() >= deadline_)
                return StopInstaller(Failure(Outcome::TimedOut, texts::TimedOut(limit_)));
            if (lib_->ssh_channel_poll_timeout(channel_.get(), kOutputPollMs, 0) == SSH_ERROR)
                return Lost();
            bool readAny = false;
            for (auto stream : {OutputScanner::kStdout, OutputScanner::kStderr}) {
                while (true) {
                    const int n = lib_->ssh_channel_read_nonblocking(channel_.get(), buffer,
                                                                     sizeof buffer, int(stream));
                    if (n == SSH_ERROR) return Lost();
                    if (n <= 0) break;
                    readAny = true;
                    session_.AddLines(scanner_.Feed(stream, std::string_view(buffer, size_t(n))));
                }
            }
            if (!readAny && lib_->ssh_channel_is_eof(channel_.get())) return std::nullopt;
        }
    }

    // The socket leaves the session's reach before any number is closed, so
    // a late cancel cannot shut down a socket that reused it.
    void Close() {
        session_.DetachSocket();
        channel_.reset();
        if (ssh_) {
            lib_->ssh_disconnect(ssh_.get());
            ssh_.reset();
        }
        // libssh closes its duplicate once it has taken it; one it never took
        // is still open and still the same socket as ours.
        struct stat now {};
        if (libsshFd_ >= 0 && fd_ >= 0 && ::fstat(libsshFd_, &now) == 0 &&
            now.st_ino == socketStat_.st_ino && now.st_dev == socketStat_.st_dev) {
            ::close(libsshFd_);
        }
        if (fd_ >= 0) ::close(fd_);
        fd_ = libsshFd_ = -1;
    }

    Session& session_;
    Request request_;
    const std::string host_;
    const milliseconds limit_;
    const Clock::time_point deadline_;
    int fd_ = -1;
    int libsshFd_ = -1;
    struct stat socketStat_ {};
    const SshLibrary* lib_ = nullptr;  // set before anything below is made
    std::unique_ptr<ssh_session_struct, decltype(&ssh_free)> ssh_{nullptr, nullptr};
    std::unique_ptr<ssh_channel_struct, decltype(&ssh_channel_free)> channel_{nullptr, nullptr};
    ssh_channel_callbacks_struct callbacks_{};
    std::string exitSignal_;
    bool hasTerminal_ = false;
    HostKeySeen hostKey_;
    OutputScanner scanner_;
};

}  // namespace

Result RunInstall(Session& session, Request request) {
    const std::string host = Trimmed(request.Host);
    const int port = request.Port;
    Result result = Installer(session, std::move(request)).Run();
    zumLog::Log("[sshInstall]", host + ":" + std::to_string(port), OutcomeName(result.Kind),
                result.ExitStatus);
    return result;
}

}  // namespace sshInstall
