// velmora: the command-line front end over the core's exported table, for
// people who manage their nodes from a terminal or from scripts.
#include <signal.h>

#include <algorithm>
#include <iostream>

#include "VelmoraBridge.h"
#include "cliCommand.h"
#include "manPage.h"

namespace {

using velmoraCli::Command;

// The order of the calls is the order in which the commands appear in the help overview and on the
// manual page.
std::vector<Command> AllCommands() {
    std::vector<Command> commands = velmoraCli::NodeCommands();
    // Moving out of the elements is fine because the returned vector is a temporary that lives
    // just for this loop.
    for (Command& c : velmoraCli::InfoCommands())
        commands.push_back(std::move(c));
    for (Command& c : velmoraCli::HealthCommands())
        commands.push_back(std::move(c));
    for (Command& c : velmoraCli::InstallCommands())
        commands.push_back(std::move(c));
    for (Command& c : velmoraCli::BackupCommands())
        commands.push_back(std::move(c));
    return commands;
}

// Names are padded to 17 columns: "install-command" has 15 characters and gets 2 spaces. A name
// longer than 17 would make the unsigned subtraction wrap.
std::string Overview(const std::vector<Command>& commands) {
    std::string text = std::string("usage: velmora COMMAND [ARGS]\n\n") + velmoraCli::kDescription +
                       "\n\nCommands:\n";
    for (const Command& c : commands)
        text += "  " + c.Name + std::string(17 - c.Name.size(), ' ') + c.Summary + "\n";
    text +=
        "\n\"velmora COMMAND --help\" tells more about one command.\n"
        "\"velmora --version\" prints the version.\n\n";
    text += std::string("Exit status: ") + velmoraCli::kExitStatus + "\n";
    return text;
}

// Runs before ParseArgs, so "velmora rename --help" works without the two names rename requires.
// It stops at "--", which lets "velmora select -- --help" pass "--help" on as a node's name.
bool AsksForHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a == "--") return false;
        if (a == "--help" || a == "-h") return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe (velmora list | head) must not kill a call half-way.
    ::signal(SIGPIPE, SIG_IGN);
    std::vector<Command> commands = AllCommands();
    // With no subcommand argc is 1, both ends are argv + 1 and the list is empty; min keeps the
    // start from passing the end.
    std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
    std::string name = argc > 1 ? argv[1] : "";
    if (name.empty() || name == "--help" || name == "-h" || name == "help") {
        std::cout << Overview(commands);
        // The same text is shown in both cases, but a missing command counts as a refusal so that
        // a script notices it.
        return name.empty() ? velmoraCli::kRefused : velmoraCli::kSuccess;
    }
    // For the build, which installs the page it prints as velmora(1).
    if (name == "--man-page") {
        std::cout << velmoraCli::ManPage(commands, VELMORA_APP_VERSION);
        return velmoraCli::kSuccess;
    }
    if (name == "--version") {
        vmBridge::CreatDb();
        // As the window's version label shows it: version and commit id joined by "_".
        std::cout << "velmora " << VELMORA_APP_VERSION << "_" << vmBridge::GetCommidId() << "\n";
        return velmoraCli::kSuccess;
    }
    auto command = std::find_if(commands.begin(), commands.end(),
                                [&](const Command& c) { return c.Name == name; });
    if (command == commands.end()) {
        std::cerr << "velmora: unknown command \"" << name << "\"\n\n" << Overview(commands);
        return velmoraCli::kRefused;
    }
    if (AsksForHelp(args)) {
        std::cout << velmoraCli::CommandHelp(*command);
        return velmoraCli::kSuccess;
    }
    velmoraCli::Args parsed;
    std::string error;
    if (!velmoraCli::ParseArgs(*command, args, parsed, error)) {
        std::cerr << "velmora " << name << ": " << error << "\n";
        return velmoraCli::kRefused;
    }
    // Called only once the line has been accepted, so help and mistyped commands return without
    // it. It has to come before Run, whose handlers use the core.
    vmBridge::CreatDb();
    return command->Run(parsed);
}
