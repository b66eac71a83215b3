// Subcommands that print what the core knows without touching a node.
#include <iostream>

#include "VelmoraBridge.h"
#include "cliCommand.h"
#include "terminal.h"

namespace velmoraCli {
namespace {

int InstallCommand(const Args&) {
    std::cout << vmBridge::GetInstallWatchdogShellCommand() << "\n";
    return kSuccess;
}

int Links(const Args&) {
    // The rows hold function pointers, so each link is asked for only when its row is printed.
    const std::pair<const char*, std::string (*)()> links[] = {
        {"Website", vmBridge::GetEocLink},
        {"Help", vmBridge::GetHelpLink},
        {"Feedback", vmBridge::GetFeedbackLink},
        {"Telegram", vmBridge::GetFaceBookLink},
        {"Twitter", vmBridge::GetTwitterLink},
        {"Medium", vmBridge::GetRedditLink},
        {"GitHub", vmBridge::GetGithubLink},
        {"Privacy", vmBridge::GetPrivacyLink},
        {"Terms of use", vmBridge::GetTermsOfUseLink},
        {"License", vmBridge::GetLicenseLink},
        {"Server licenses", vmBridge::GetServerLicensesWebsiteUrl},
        {"Download", vmBridge::GetDownloadUrl},
    };
    for (const auto& [title, link] : links) {
        std::string label = std::string(title) + ":";
        // Pads the label to 17 columns: "Website:" has 8 characters and gets 9 spaces, "Server
        // licenses:" has 16 and gets 1. A label with its colon must not exceed 17, because the
        // unsigned subtraction would wrap to a huge count.
        std::cout << label << std::string(17 - label.size(), ' ') << link() << "\n";
    }
    return kSuccess;
}

// Without an answer from the website the download itself failed, and the text is the
// download's ("[HttpsGetOnce] Could not resolve host..."). An answer that came but was too long
// or not the expected JSON is a refusal: asking again will not help.
bool WebsiteGaveNoAnswer(const std::string& errMsg) {
    // The decision rests on the wording of the message, so a change to the prefix or to "answer
    // longer than" where they are produced also changes the exit status. A message with neither
    // the prefix nor a known cause counts as a refusal.
    return errMsg.starts_with("[HttpsGetOnce] ") &&
           errMsg.find("answer longer than") == std::string::npos;
}

int CheckUpdate(const Args&) {
    vmBridge::ReleseInfo info;
    {
        Spinner spinner("Checking for a newer version");
        info = vmBridge::CheckUpdate();
    }
    // The error text decides failure, and it is checked before the version fields are used.
    if (!info.ErrMsg.empty()) {
        std::cerr << info.ErrMsg << "\n";
        return WebsiteGaveNoAnswer(info.ErrMsg) ? kNetworkFailure : kRefused;
    }
    std::cout << "This version: " << info.CurrentVersion << " (" << info.CurrentReleaseDate
              << ", commit " << info.CurrentCid << ")\n";
    // Being up to date and having a newer version both exit with 0; a script has to read the
    // output to tell them apart.
    if (!info.NeedUpdate) {
        std::cout << "Your version is up to date\n";
        return kSuccess;
    }
    std::cout << "New version:  " << info.LatestVersion << " (" << info.LatestReleaseDate
              << ", commit " << info.LatestCid << ")\n"
              << "Download:     " << info.ZipDownloadUrl << "\n";
    if (!info.ReleaseNote.empty()) std::cout << "\n" << info.ReleaseNote << "\n";
    return kSuccess;
}

}  // namespace

// The rows allow no positionals, so ParseArgs refuses "velmora links x" before the handler runs.
// That is why the handlers can ignore their Args.
std::vector<Command> InfoCommands() {
    return {
        {"install-command",
         "",
         "Print the command that installs the server software.",
         "Run it on the rented server; when it has finished it prints the server key text\n"
         "to give to \"velmora add\".",
         {},
         {},
         0,
         0,
         InstallCommand},
        {"links", "", "Print the product website's links.", "", {}, {}, 0, 0, Links},
        {"check-update",
         "",
         "Ask the product website whether a newer version exists.",
         "",
         {},
         {},
         0,
         0,
         CheckUpdate},
    };
}

}  // namespace velmoraCli
