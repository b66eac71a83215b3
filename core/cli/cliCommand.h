// The subcommands of the command-line client and what they share.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace velmoraCli {

// Exit statuses: a refused request (including a mistyped command line) and a
// network failure are told apart so that scripts can retry the latter.
enum ExitStatus { kSuccess = 0, kRefused = 1, kNetworkFailure = 2 };

// Shared by the overview of --help and the manual page.
inline constexpr char kDescription[] = "Manage your Velmora provider nodes from a terminal.";
inline constexpr char kExitStatus[] = "0 done, 1 refused, 2 network failure.";

// A command line after its subcommand name.
struct Args {
    std::vector<std::string> Positional;
    std::map<std::string, std::string> Values;  // --name N
    std::set<std::string> Flags;                // --yes

    bool Has(const std::string& flag) const { return Flags.count(flag) > 0; }
    std::string Value(const std::string& option) const;
};

struct Command {
    std::string Name;
    std::string Usage;    // after "velmora <name> "
    std::string Summary;  // one line for the overview
    std::string Help;     // the rest of --help
    std::vector<std::string> ValueOptions;
    std::vector<std::string> FlagOptions;
    size_t MinPositional = 0;
    size_t MaxPositional = 0;
    std::function<int(const Args&)> Run;
};

std::vector<Command> NodeCommands();
std::vector<Command> InfoCommands();
std::vector<Command> HealthCommands();
std::vector<Command> InstallCommands();
std::vector<Command> BackupCommands();

// What "velmora add" does with a server key text: fetch the node's key from
// its server and store the node (--name, --public of args); the exit status.
int AddNode(const std::string& serverKeyText, const Args& args);

// Splits argv into positionals and the command's options ("--" ends the
// options, "--name=N" and "--name N" both work); the error text when the line
// does not fit the command.
bool ParseArgs(const Command& command, const std::vector<std::string>& argv, Args& args,
               std::string& error);

std::string CommandHelp(const Command& command);

}  // namespace velmoraCli
