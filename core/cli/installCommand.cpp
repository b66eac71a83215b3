// velmora install --ssh: the guide's install command run on the server over
// SSH, its output printed as it comes, then the node added as "velmora add"
// does. Passwords and passphrases come from the terminal, never from an
// argument.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include "VelmoraSshInstall.h"
#include "cliCommand.h"
#include "nodeLookup.h"
#include "terminal.h"

namespace velmoraCli {
namespace {

using vmBridge::SshInstallRequest;
using vmBridge::SshInstallResult;

// The initial values stand for the parts the user leaves out; ParseTarget overwrites only what the
// text contains.
struct Target {
    std::string User = "root";
    std::string Host;
    int64_t Port = 22;
};

// [USER@]HOST[:PORT], HOST may be [IPv6] (a bare IPv6 address takes no port).
bool ParseTarget(const std::string& text, Target& target, std::string& error) {
    std::string rest = text;
    // The last "@" splits, so a user name may contain one: "a@b@box" gives user "a@b" and host
    // "box". A leading "@" gives an empty user, which is refused below.
    if (size_t at = rest.rfind('@'); at != std::string::npos) {
        target.User = rest.substr(0, at);
        rest = rest.substr(at + 1);
    }
    std::string port;
    if (rest.starts_with("[")) {
        const size_t close = rest.find(']');
        if (close == std::string::npos) {
            error = "no \"]\" after the IPv6 address in \"" + text + "\"";
            return false;
        }
        target.Host = rest.substr(1, close - 1);
        std::string after = rest.substr(close + 1);
        if (!after.empty()) {
            // After the closing bracket only a port may follow, so "[...]22" is refused instead of
            // being read as part of the host.
            if (after[0] != ':') {
                error = "unexpected \"" + after + "\" after the address in \"" + text + "\"";
                return false;
            }
            port = after.substr(1);
        }
    } else if (size_t colon = rest.find(':');
               colon != std::string::npos && rest.find(':', colon + 1) == std::string::npos) {
        // Reached only with exactly one colon: "box:2222" gives host "box" and port "2222". Two or
        // more colons mean a bare IPv6 address, which goes whole into Host below.
        target.Host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    } else {
        target.Host = rest;
    }
    if (target.User.empty() || target.Host.empty()) {
        error = "give the server as [USER@]HOST[:PORT], not \"" + text + "\"";
        return false;
    }
    // An empty port, as in "box" or "box:", keeps the default 22.
    if (!port.empty()) {
        // The length and digit checks come before stoll, which throws on text without a leading
        // number and on overflow. "22a" becomes 0 and "70000" stays 70000, and the range check
        // refuses both.
        const bool digits =
            port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos;
        const int64_t number = digits ? std::stoll(port) : 0;
        if (number < 1 || number > 65535) {
            error = "the port must be a number from 1 to 65535, not \"" + port + "\"";
            return false;
        }
        target.Port = number;
    }
    return true;
}

// One line from the terminal without echo; from standard input as it is when
// that is no terminal (a script's pipe). False when there is no input.
bool ReadSecret(const std::string& prompt, std::string& secret) {
    std::cerr << prompt << std::flush;
    termios saved{};
    // The terminal counts as one only if its settings could be read, since they are what gets
    // restored afterwards.
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        // Only the echo is switched off; line editing still works. TCSAFLUSH also drops anything
        // typed before the prompt.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool read = static_cast<bool>(std::getline(std::cin, secret));
    if (terminal) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The user's Enter was not echoed, so the line is ended here. An empty line still returns
    // true; callers that need text must check for it.
    std::cerr << "\n";
    return read;
}

// Ctrl-C cancels the install (the installer on the server is stopped too)
// instead of leaving it running there.
std::atomic<bool> interrupted{false};
// A signal handler may do very little, so it just sets the flag. RunPrinting sees it in its loop
// and makes the cancel call from ordinary code.
extern "C" void OnInterrupt(int) {
    interrupted = true;
}

// Runs one attempt, printing the output as it comes.
SshInstallResult RunPrinting(SshInstallRequest request) {
    // The id ties run, poll and cancel to the same attempt, so it has to exist before the thread
    // starts.
    const int64_t id = vmBridge::SshInstallBegin();
    SshInstallResult result;
    // The thread uses these locals by reference. The join below keeps them alive long enough, and
    // result must not be read before it.
    std::thread runner([&] { result = vmBridge::SshInstallRun(id, request); });
    std::string stage;
    // The cancel is sent once, and the loop then goes on polling until the attempt reports its
    // end, so output from the stopping installer is still shown.
    for (bool cancelled = false;;) {
        if (interrupted && !cancelled) {
            vmBridge::SshInstallCancel(id);
            cancelled = true;
        }
        vmBridge::SshInstallProgress progress = vmBridge::SshInstallPoll(id);
        if (progress.Stage != stage && progress.Stage == vmBridge::kSshInstalling)
            std::cerr << "Logged in; running the install command.\n";
        stage = progress.Stage;
        // Printed before Finished is looked at; otherwise the output that came with the last poll
        // would be lost.
        std::cout << progress.Output << std::flush;
        if (progress.Finished) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    runner.join();
    return result;
}

// The networkError flag alone picks the exit status, so scripts can retry on 2 and give up on 1.
int Failed(const SshInstallResult& result) {
    if (result.networkError) {
        std::cerr << NetworkFailureText(result.Message) << "\n";
        return kNetworkFailure;
    }
    std::cerr << ShownText(result.Message) << "\n";
    return kRefused;
}

int Install(const Args& args) {
    Target target;
    std::string error;
    // A missing --ssh gives an empty text here, which ParseTarget refuses because the host is
    // empty.
    if (!ParseTarget(args.Value("--ssh"), target, error)) {
        std::cerr << "velmora install: " << error << "\n";
        return kRefused;
    }
    SshInstallRequest request;
    request.Host = target.Host;
    request.Port = target.Port;
    request.User = target.User;
    request.KeyFile = args.Value("--identity");
    request.Method = request.KeyFile.empty() ? "password" : "keyFile";
    request.TrustedHostKey = args.Value("--trust-host-key");

    // Kept only for the attempts of this command (a first-seen host key or a
    // key's passphrase asks again), then wiped.
    std::string secret;
    // Declared after secret and so destroyed before it: the wipe runs on a string that still
    // exists, on every return from the function.
    struct Wipe {
        std::string& text;
        ~Wipe() { vmBridge::WipeSecret(text); }
    } wipeSecret{secret};
    // A password is needed for any login, so it is asked for at once. A key file's passphrase is
    // asked for only after an attempt reports that it is needed.
    if (request.Method == "password" &&
        !ReadSecret(target.User + "@" + target.Host + "'s password: ", secret)) {
        std::cerr << "velmora install: no password given\n";
        return kRefused;
    }

    ::signal(SIGINT, OnInterrupt);
    std::cerr << "Connecting to " << target.Host << " (port " << target.Port << ") as "
              << target.User << "...\n";
    // Each pass is a complete new attempt. It is repeated only after the user has supplied what
    // the last one lacked, a trusted host key or a passphrase; any other outcome ends the command.
    for (;;) {
        // Filled again on each pass, because the request's copy is wiped after the attempt.
        request.Secret = secret;
        SshInstallResult result = RunPrinting(request);
        vmBridge::WipeSecret(request.Secret);
        if (result.Outcome == vmBridge::kSshInstalled) {
            std::cerr << "The installer printed the server key; adding the node.\n";
            // The server key takes the place of the text a user would paste, and args brings along
            // --name and --public.
            return AddNode(result.ServerKey, args);
        }
        // With --trust-host-key given there is no question: an unknown key then ends in Failed.
        // After Ctrl-C nothing is asked either.
        if (result.Outcome == vmBridge::kSshUnknownHostKey && request.TrustedHostKey.empty() &&
            !interrupted) {
            std::cerr << ShownText(result.Message) << "\n";
            if (!Confirm("Trust this host key and go on?")) {
                std::cerr << "Not trusted. To trust it without asking, add --trust-host-key "
                          << result.HostKeyFingerprint << "\n";
                return kRefused;
            }
            request.TrustedHostKey = result.HostKeyFingerprint;
            continue;
        }
        // The empty secret limits this to the first request; once a passphrase was entered, the
        // same outcome is a failure instead of another prompt.
        if (result.Outcome == vmBridge::kSshNeedsPassphrase && secret.empty() && !interrupted) {
            if (!ReadSecret("Passphrase for " + request.KeyFile + ": ", secret) || secret.empty())
                return Failed(result);
            continue;
        }
        return Failed(result);
    }
}

}  // namespace

// AddNode reads --name and --public from the same Args, so both must stay in these option lists
// although Install itself does not use them.
std::vector<Command> InstallCommands() {
    return {
        {"install",
         "--ssh [USER@]HOST[:PORT] [--identity FILE] [--name NAME] [--public] "
         "[--trust-host-key SHA256:...]",
         "Install the server software over SSH and add the node.",
         "Logs in to the server (user root and port 22 unless given), runs the install\n"
         "command, prints its output as it comes, then adds the node as \"add\" does.\n"
         "--ssh [USER@]HOST[:PORT]  the server; an IPv6 address as [ADDRESS]\n"
         "--identity FILE           log in with this private key (its passphrase is asked\n"
         "                          for when it has one); without it the password is asked\n"
         "                          for on the terminal, or read from standard input\n"
         "--trust-host-key SHA256:...  trust a server seen for the first time if its host\n"
         "                          key has this fingerprint (without it velmora asks);\n"
         "                          a key other than the one trusted before is refused\n"
         "--name NAME               the node's name (default: the next \"Provider node N\")\n"
         "--public                  list the node's key on the website (default: private)\n"
         "Ctrl-C cancels the install and stops the installer on the server.",
         {"--ssh", "--identity", "--name", "--trust-host-key"},
         {"--public"},
         0,
         0,
         Install},
    };
}

}  // namespace velmoraCli
