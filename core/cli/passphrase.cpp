/*
 * Reads a passphrase from a file's first line or from the terminal with echo turned off. For the
 * terminal, AskHidden holds an EchoOff object during one prompt, and that object shares the saved
 * settings and a flag with the signal handler, so either of them can restore the terminal. A
 * failure comes back as text in Err with an empty Passphrase.
 */
#include "passphrase.h"

#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <iostream>

namespace velmoraCli {
namespace {

// The terminal's settings before echo was turned off; an interrupt while the
// passphrase is typed puts them back before the process ends.
struct termios savedTerminal;
// Read by the signal handler, hence the type; nonzero only while savedTerminal holds settings that
// need putting back.
volatile sig_atomic_t echoOff = 0;

void RestoreAndDie(int sig) {
    if (echoOff) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// The bytes are overwritten before clear(), which sets the size to 0 and would leave nothing to
// overwrite. explicit_bzero is not optimized away as a plain memset may be.
void Wipe(std::string& secret) {
    ::explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

class EchoOff {
  public:
    EchoOff() {
        if (::tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return;
        struct termios quiet = savedTerminal;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // The handlers go in before echo is turned off, so they are already in place when echoOff
        // is set.
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP})
            ::signal(sig, RestoreAndDie);
        echoOff = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        // TCSADRAIN keeps input that is typed but not yet read, where TCSAFLUSH would drop it.
        if (echoOff) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &savedTerminal);
        echoOff = 0;
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP})
            ::signal(sig, SIG_DFL);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
};

bool AskHidden(const char* prompt, std::string& answer) {
    bool got;
    {
        // Echo goes off before the prompt shows: what is typed once it shows
        // is neither echoed nor flushed away.
        EchoOff quiet;
        // The prompt goes to standard error and so stays out of redirected output.
        std::cerr << prompt << std::flush;
        got = static_cast<bool>(std::getline(std::cin, answer));
    }
    std::cerr << "\n";  // the Return typed was not echoed
    return got;
}

PassphraseRead FromFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {"", "cannot read the passphrase file " + path};
    PassphraseRead read;
    std::getline(file, read.Passphrase);
    // getline removes only the "\n", so a file with Windows line ends would otherwise add "\r" to
    // the passphrase.
    if (!read.Passphrase.empty() && read.Passphrase.back() == '\r') read.Passphrase.pop_back();
    if (read.Passphrase.empty()) read.Err = "the first line of " + path + " is empty";
    return read;
}

PassphraseRead FromTerminal(bool twice) {
    if (!::isatty(STDIN_FILENO)) {
        return {"", "no terminal to ask for the passphrase; give it with --passphrase-file FILE"};
    }
    PassphraseRead read;
    if (!AskHidden("Passphrase: ", read.Passphrase)) return {"", "no passphrase given"};
    if (!twice) return read;
    std::string again;
    const bool gotAgain = AskHidden("Passphrase again: ", again);
    const bool same = gotAgain && again == read.Passphrase;
    // Wiped before the branches below, so no return leaves the second entry behind.
    Wipe(again);
    if (same) return read;
    Wipe(read.Passphrase);
    return {"", gotAgain ? "The passphrases do not match." : "no passphrase given"};
}

}  // namespace

PassphraseRead ReadPassphrase(const Args& args, bool twice) {
    // A file takes precedence, and `twice` then has no effect.
    if (args.Values.count("--passphrase-file")) return FromFile(args.Value("--passphrase-file"));
    return FromTerminal(twice);
}

}  // namespace velmoraCli
