/*
 * Turns the words after a subcommand into positionals, option values and flags, guided by the
 * option lists and limits in that subcommand's Command record. ParseArgs adds to the Args it is
 * given, so it expects an empty one, and on failure leaves it partly filled with the reason in
 * error. A command's Run can then index its positionals without checking their number.
 */
#include <algorithm>

#include "cliCommand.h"

namespace velmoraCli {
namespace {

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

std::string Args::Value(const std::string& option) const {
    auto it = Values.find(option);
    return it == Values.end() ? std::string() : it->second;
}

bool ParseArgs(const Command& command, const std::vector<std::string>& argv, Args& args,
               std::string& error) {
    bool optionsEnded = false;
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& word = argv[i];
        // A lone "-" and an empty word count as positionals. After "--" so does a word such as
        // "-x".
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            args.Positional.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        size_t equals = word.find('=');
        // Only the first "=" splits: "--name=a=b" gives option "--name" and value "a=b". Without
        // one, substr takes the whole word.
        std::string option = word.substr(0, equals);
        if (Contains(command.ValueOptions, option)) {
            if (equals != std::string::npos) {
                args.Values[option] = word.substr(equals + 1);
            } else if (i + 1 < argv.size()) {
                // The next word is taken whatever it looks like, so "--name --public" names the
                // node "--public". A repeated option keeps its last value.
                args.Values[option] = argv[++i];
            } else {
                error = option + " needs a value";
                return false;
            }
        } else if (Contains(command.FlagOptions, option) && equals == std::string::npos) {
            args.Flags.insert(option);
        } else {
            error = "unknown option " + option;
            return false;
        }
    }
    if (args.Positional.size() < command.MinPositional ||
        args.Positional.size() > command.MaxPositional) {
        error = "usage: velmora " + command.Name + " " + command.Usage;
        return false;
    }
    return true;
}

std::string CommandHelp(const Command& command) {
    return "usage: velmora " + command.Name + " " + command.Usage + "\n\n" + command.Summary +
           "\n" + (command.Help.empty() ? "" : "\n" + command.Help + "\n");
}

}  // namespace velmoraCli
