/*
 * Turns the way an install ended into what callers show, log and act on: a Result with its kind,
 * message and network flag, and short names for outcomes and stages. The run in installRun.cpp
 * picks an outcome, builds the matching sentence from the texts and passes both to Failure.
 * Nothing here keeps state or checks that the text fits the kind, so the caller must pair them.
 * Hosts, paths and error details go into the sentences exactly as given.
 */
#include "sshInstall/installMessages.h"

namespace sshInstall {
namespace {

std::string Where(const std::string& host, int port) {
    return host + " (port " + std::to_string(port) + ")";
}

// Takes the text by value so that it can be extended in place. With status 2 and the lines "a" and
// "b" the message reads "The installer failed with exit status 2. Its last lines:", then a and b
// on lines of their own; with no lines it says so instead of ending in a bare colon.
std::string WithLastLines(std::string text, const std::vector<std::string>& lastLines) {
    if (lastLines.empty()) return text + " It printed nothing.";
    text += " Its last lines:";
    for (const std::string& line : lastLines)
        text += "\n" + line;
    return text;
}

}  // namespace

// Starts from a fresh Result, so an exit status or host key noted earlier is not carried over:
// Install puts the status back afterwards, and WithHostKey adds the key.
Result Failure(Outcome kind, std::string message) {
    Result result;
    result.Kind = kind;
    result.Message = std::move(message);
    // Only these three kinds count as network trouble. TimedOut does not, even when the time ran
    // out while connecting.
    result.NetworkError =
        kind == Outcome::Unreachable || kind == Outcome::Refused || kind == Outcome::ConnectionLost;
    return result;
}

// The views point at string literals, so they stay valid after the call. RunInstall writes these
// names to the log.
std::string_view OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Installed:
            return "installed";
        case Outcome::UnknownHostKey:
            return "unknownHostKey";
        case Outcome::HostKeyChanged:
            return "hostKeyChanged";
        case Outcome::KnownHostsUnusable:
            return "knownHostsUnusable";
        case Outcome::Unreachable:
            return "unreachable";
        case Outcome::Refused:
            return "refused";
        case Outcome::ConnectionLost:
            return "connectionLost";
        case Outcome::LoginRefused:
            return "loginRefused";
        case Outcome::NeedsPassphrase:
            return "needsPassphrase";
        case Outcome::KeyFileUnusable:
            return "keyFileUnusable";
        case Outcome::InstallerFailed:
            return "installerFailed";
        case Outcome::NoServerKey:
            return "noServerKey";
        case Outcome::TimedOut:
            return "timedOut";
        case Outcome::Cancelled:
            return "cancelled";
        case Outcome::InvalidRequest:
            return "invalidRequest";
    }
    // Reached only by a value that matches no case above. The switch has no default, so compilers
    // can warn when a new outcome is left out.
    return "cancelled";
}

std::string_view StageName(Stage stage) {
    switch (stage) {
        case Stage::Connecting:
            return "connecting";
        case Stage::Installing:
            return "installing";
        case Stage::Done:
            return "done";
    }
    return "done";
}

namespace texts {

std::string Cancelled() {
    return "The install was cancelled.";
}

std::string TimedOut(std::chrono::milliseconds limit) {
    // The cast drops any part of a second. 600000 ms gives 600, a whole number of minutes, so "10
    // minutes"; 90000 ms gives 90, which leaves 30 over, so "90 seconds". The test for at least 60
    // keeps 0 from being shown in minutes.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    const std::string span = seconds % 60 == 0 && seconds >= 60
                                 ? std::to_string(seconds / 60) + " minutes"
                                 : std::to_string(seconds) + " seconds";
    return "The install did not finish within " + span +
           " and was stopped. Its output so far is kept above.";
}

std::string InvalidHost() {
    return "Enter the host name or IP address of your server.";
}

std::string InvalidUser() {
    return "Enter the user name to log in with.";
}

std::string InvalidPort() {
    return "The port must be a number from 1 to 65535.";
}

std::string NoKeyFile() {
    return "Choose the private key file to log in with.";
}

std::string HostNotFound(const std::string& host) {
    return "The host name \"" + host +
           "\" could not be found. Check the address and your internet connection.";
}

// Connect uses this when one connect wait runs out; if the limit of the whole install has passed
// as well, it reports TimedOut instead.
std::string NoAnswer(const std::string& host, int port) {
    return "The server " + Where(host, port) +
           " does not answer. Check the address, that the server is running, and that its "
           "firewall lets SSH in.";
}

std::string Unreachable(const std::string& host, int port, const std::string& reason) {
    return "The server " + Where(host, port) + " cannot be reached (" + reason +
           "). Check the address and your internet connection.";
}

std::string Refused(const std::string& host, int port) {
    return "The server " + host + " refused the connection on port " + std::to_string(port) +
           ". Check the port, and that SSH is running on the server.";
}

// For a server whose TCP connection succeeded but whose SSH handshake did not; the detail is
// libssh's own error text.
std::string NoSsh(const std::string& host, int port, const std::string& detail) {
    return "The server " + Where(host, port) +
           " accepted the connection but no SSH session could be started (" + detail + ").";
}

std::string ConnectionLost(const std::string& detail) {
    return "The connection to the server was lost (" + detail + ").";
}

// The fingerprint shown is also what a later request must carry in TrustedHostKey, since
// CheckHostKey compares the two as text.
std::string UnknownHostKey(const std::string& host, const std::string& type,
                           const std::string& fingerprint) {
    return "This is the first connection to " + host + ". The server identifies itself with the " +
           type + " host key " + fingerprint +
           ". Trust it only if this is the key of your server (your provider may show it).";
}

// Goes out under the same outcome as UnknownHostKey; only the text tells that a key was trusted
// and a different one was shown.
std::string OtherTrustedHostKey(const std::string& host, const std::string& type,
                                const std::string& fingerprint) {
    return "The server " + host + " now shows the " + type + " host key " + fingerprint +
           ", not the key you trusted. Check it before you trust it.";
}

// CheckHostKey returns this before it looks at TrustedHostKey, so trusting the new fingerprint
// does not get past it. The old line has to go first, which is why the file's path is named.
std::string HostKeyChanged(const std::string& host, const std::string& type,
                           const std::string& fingerprint, const std::string& knownHostsPath) {
    return "WARNING: the host key of " + host +
           " has changed, so the connection was refused. Someone may be intercepting it, or "
           "the server was reinstalled. It now shows the " +
           type + " key " + fingerprint +
           ". If you know the server was reinstalled, remove its line from " + knownHostsPath +
           " and try again.";
}

// Serves both a failed check of the list and a failed attempt to add a key to it. The detail ends
// the sentence, so no full stop is added.
std::string KnownHostsUnusable(const std::string& knownHostsPath, const std::string& detail) {
    return "The list of trusted servers (" + knownHostsPath + ") cannot be used: " + detail;
}

std::string WrongPassword(const std::string& user) {
    return "The server did not accept the password for user " + user + ".";
}

std::string NoPasswordLogin() {
    return "The server does not accept passwords. Log in with a key file instead.";
}

std::string KeyRefused(const std::string& user, const std::string& keyFile) {
    return "The server did not accept the key " + keyFile + " for user " + user + ".";
}

std::string AgentRefused(const std::string& user) {
    return "The server accepted none of the keys of your SSH agent for user " + user + ".";
}

std::string NoAgent() {
    return "No SSH agent is running (SSH_AUTH_SOCK is not set).";
}

std::string SecondFactorAsked() {
    return "The server asks for a second login step, which this installer cannot answer. Log "
           "in with ssh and run the install command yourself.";
}

std::string KeyFileUnreadable(const std::string& keyFile) {
    return "The key file " + keyFile + " cannot be read.";
}

std::string NotAPrivateKey(const std::string& keyFile) {
    return "The file " + keyFile + " is not a private key this installer can use.";
}

std::string NeedsPassphrase(const std::string& keyFile) {
    return "The key file " + keyFile + " is protected by a passphrase. Enter its passphrase.";
}

std::string WrongPassphrase(const std::string& keyFile) {
    return "The passphrase does not open the key file " + keyFile + ".";
}

std::string InstallerFailed(int exitStatus, const std::vector<std::string>& lastLines) {
    return WithLastLines(
        "The installer failed with exit status " + std::to_string(exitStatus) + ".", lastLines);
}

// Install tests for a signal before it looks at the exit status. The signal reads "?" when libssh
// gave no name.
std::string InstallerKilled(const std::string& signal, const std::vector<std::string>& lastLines) {
    return WithLastLines("The installer was stopped by the signal " + signal + ".", lastLines);
}

// For a negative exit status with no signal noted.
std::string InstallerNoStatus(const std::vector<std::string>& lastLines) {
    return WithLastLines("The installer ended without an exit status.", lastLines);
}

// Exit status 0 alone is not success: the scanner must also have found a server key in the output.
std::string NoServerKey() {
    return "The installer finished but printed no server key. Its output is kept above.";
}

}  // namespace texts
}  // namespace sshInstall
