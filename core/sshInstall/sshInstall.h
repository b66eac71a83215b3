// "Install it for me": the install command of the guide run on the user's
// server over SSH (libssh), its output streamed line by line, and the server
// key text picked out of it. The server's host key is checked against the
// application's own known-hosts file; a host seen for the first time is
// trusted only with the fingerprint the user accepted, and a changed key is
// refused.
//
// One install is one session: Begin gives its id, Run (on a background
// thread) does the install, Poll hands out the output that came meanwhile,
// Cancel ends it within a second. Poll and Cancel take only a leaf lock and
// never wait for the server, so the window's main thread may call them.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace sshInstall {

// A password or key passphrase: never copied, overwritten when it goes.
class SecretText {
  public:
    SecretText() = default;
    explicit SecretText(std::string_view text);
    SecretText(SecretText&& other) noexcept;
    SecretText& operator=(SecretText&& other) noexcept;
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    ~SecretText() { Wipe(); }

    const char* c_str() const { return text_.c_str(); }
    bool empty() const { return text_.empty(); }
    void Wipe() noexcept;

  private:
    std::string text_;
};

// Overwrites the bytes (also where the compiler would drop a plain store).
void WipeBytes(void* data, size_t size) noexcept;

enum class AuthMethod { Password, KeyFile, Agent };

struct Request {
    std::string Host;  // a host name or a literal address ("[...]" allowed for IPv6)
    int Port = 22;
    std::string User = "root";
    AuthMethod Method = AuthMethod::Password;
    SecretText Secret;    // the password, or the key file's passphrase (may be empty)
    std::string KeyFile;  // the private key file, for AuthMethod::KeyFile
    // The fingerprint ("SHA256:...") the user accepted for a host that is not
    // in the known-hosts file yet; it is added there when the host shows it.
    std::string TrustedHostKey;
    // The whole install's time limit; 0 means the default of 10 minutes.
    std::chrono::milliseconds TimeLimit{0};
};

enum class Outcome {
    Installed,           // ServerKey holds the server key text
    UnknownHostKey,      // first connection: ask the user about HostKeyFingerprint
    HostKeyChanged,      // refused: the host shows another key than the one trusted
    KnownHostsUnusable,  // the known-hosts file cannot be read or written
    Unreachable,         // no answer, no route, or the name was not found
    Refused,             // the port refused the connection
    ConnectionLost,      // the connection failed after it was made
    LoginRefused,        // wrong user, password or key
    NeedsPassphrase,     // the key file is protected and no passphrase was given
    KeyFileUnusable,     // the key file cannot be read, is no key, or the passphrase is wrong
    InstallerFailed,     // the installer ended with a status other than 0
    NoServerKey,         // the installer ended well but printed no server key
    TimedOut,            // the time limit ended the install
    Cancelled,
    InvalidRequest,  // empty host or user, port out of range, no key file
};

// The outcome's name as it crosses the bridge ("installed", "unknownHostKey", ...).
std::string_view OutcomeName(Outcome outcome);

struct Result {
    Outcome Kind = Outcome::Cancelled;
    std::string Message;             // plain words for the user; empty when installed
    std::string ServerKey;           // the server key text the installer printed
    std::string HostKeyType;         // e.g. "ssh-ed25519", once the host was reached
    std::string HostKeyFingerprint;  // "SHA256:..." of the host's key
    int ExitStatus = -1;             // the installer's; -1 when it gave none
    bool NetworkError = false;       // Unreachable, Refused, ConnectionLost
};

enum class Stage { Connecting, Installing, Done };
std::string_view StageName(Stage stage);  // "connecting", "installing", "done"

struct Progress {
    Stage CurrentStage = Stage::Connecting;
    std::string Output;     // the lines that came since the last Poll, each ended by "\n"
    bool Finished = false;  // Run has returned and all output was handed out
};

// A new session, waiting for Run.
int64_t Begin();
// Runs the install of the session (blocks for up to the time limit). An id
// that is unknown or already cancelled gives Outcome::Cancelled at once.
Result Run(int64_t id, Request request);
// The session's stage and the output since the last Poll. A finished session
// is forgotten once its last output was handed out; an unknown id reads as
// finished.
Progress Poll(int64_t id);
// Ends the session's install within a second, or drops a session that did
// not start; the session is forgotten once Run has returned.
void Cancel(int64_t id);

// $XDG_CONFIG_HOME/VelmoraServer/known_hosts, else
// $HOME/.config/VelmoraServer/known_hosts; empty when neither names a folder.
std::string KnownHostsPath();

}  // namespace sshInstall
