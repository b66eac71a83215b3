// velmora status: checks every node at once and prints how each one answered.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iostream>

#include <nlohmann/json.hpp>

#include "VelmoraBridge.h"
#include "VelmoraHealth.h"
#include "cliCommand.h"
#include "nodeListOutput.h"
#include "nodeLookup.h"
#include "sharedTexts.h"
#include "terminal.h"

namespace velmoraCli {
namespace {

// A watchdog may answer anything; one line a node stays one line.
std::string OneLine(std::string_view text) {
    // Trimming comes first, then each control byte becomes one blank: "a\r\nb" turns into "a", two
    // blanks and "b". Escape bytes are replaced too, so an answer cannot steer the terminal. Bytes
    // from 0x80 up pass unchanged, which keeps UTF-8 text whole.
    std::string line = ShownText(text);
    std::replace_if(
        line.begin(), line.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }, ' ');
    return line;
}

// Runs one health round, waits for it, then reports from the stored lists. Table rows and JSON
// objects are built in the same loop, and --json only chooses which of them is printed.
int Status(const Args& args) {
    bool started = false;
    {
        // The inner block ends the spinner before anything else is printed: its destructor joins
        // the drawing thread and clears the line.
        Spinner spinner("Checking every node");
        started = vmBridge::StartHealthRound();
        if (started) vmBridge::WaitHealthRound();
    }
    if (!started) {
        std::cerr << "The nodes could not be checked: a check of every node could not start.\n";
        return kRefused;
    }
    // Both lists are read after the wait, so they hold what the round stored.
    const std::vector<vmBridge::NodeModel> nodes = vmBridge::GetNodeList();
    const std::vector<vmBridge::NodeHealthInfo> health = vmBridge::GetNodeHealthList();
    // These starting values make an empty node list end in kSuccess.
    bool allChecked = true;
    bool anyUnreachable = false;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    std::vector<std::vector<std::string>> rows{
        {"NAME", "ADDRESS", "HEALTH", "STATUS", "PERMISSION", "ERROR"}};
    for (const vmBridge::NodeModel& node : nodes) {
        const vmBridge::NodeHealthInfo* h = FindHealth(health, node.ManagerKey);
        // Only a node added while the round ran, or a store that failed, has none.
        const bool checked = h && h->Checked;
        allChecked = allChecked && checked;
        anyUnreachable = anyUnreachable || (checked && !h->Reachable);
        // Only the table needs a single line; the JSON below takes the text with its inner line
        // breaks, which the JSON writer escapes.
        const std::string error = checked ? OneLine(h->Error) : "";
        rows.push_back({node.NodeName, node.NodeIp, HealthText(h),
                        node.Active ? vmTexts::kActive : vmTexts::kInactive,
                        node.Public ? vmTexts::kPublic : vmTexts::kPrivate, error});
        nlohmann::ordered_json item;
        item["NodeName"] = node.NodeName;
        item["NodeIp"] = node.NodeIp;
        // An unchecked node gives false here, and empty strings for CheckedAt and Error, whereas
        // NodeJson gives null for all three.
        item["Reachable"] = checked && h->Reachable;
        item["Active"] = node.Active;
        item["Public"] = node.Public;
        item["CheckedAt"] = checked ? h->CheckedAt : "";
        item["Error"] = checked ? ShownText(h->Error) : "";
        list.push_back(std::move(item));
    }
    if (args.Has("--json")) {
        // Bytes that are not UTF-8 become U+FFFD instead of failing the output.
        std::cout << list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                  << "\n";
    } else if (nodes.empty()) {
        std::cout << "No nodes yet. Add one with: velmora add <server-key-text>\n";
    } else {
        std::cout << AlignedTable(rows);
    }
    // An unchecked node outweighs an unreachable one: with one of each the result is kRefused,
    // since the round gave no full picture. The message goes to standard error, so JSON on
    // standard output stays parseable.
    if (!allChecked) {
        std::cerr << "Some nodes were not checked.\n";
        return kRefused;
    }
    return anyUnreachable ? kNetworkFailure : kSuccess;
}

// Without an argument it prints the stored interval, otherwise it stores the given one. Zero and
// "off" mean the same in both directions.
int CheckInterval(const Args& args) {
    if (args.Positional.empty()) {
        const int64_t minutes = vmBridge::GetHealthCheckMinutes();
        if (minutes == 0) {
            std::cout << "off\n";
        } else {
            std::cout << minutes << "\n";
        }
        return kSuccess;
    }
    const std::string& given = args.Positional[0];
    int64_t minutes = 0;
    // Parsing must use up the whole argument: "15m" stops at the "m" and is refused, and a number
    // too large for 64 bits sets ec. A leading blank or "+" is refused as well, because from_chars
    // skips neither.
    auto [end, ec] = std::from_chars(given.data(), given.data() + given.size(), minutes);
    // Compared before the parse result is looked at, because from_chars reports an error for
    // "off".
    if (given == "off") {
        minutes = 0;
    } else if (given.empty() || ec != std::errc() || end != given.data() + given.size() ||
               minutes < 0) {
        std::cerr << "velmora check-interval: MINUTES is a whole number of minutes, 0 or more, "
                     "or off\n";
        return kRefused;
    }
    // An empty message means the value was accepted; any other text is the reason for the refusal.
    if (std::string message = vmBridge::SetHealthCheckMinutes(minutes); !message.empty()) {
        std::cerr << ShownText(message) << "\n";
        return kRefused;
    }
    return kSuccess;
}

}  // namespace

// The two handlers have internal linkage, so the rest of the program reaches them only through
// this table. The values are given by position and must follow the field order of Command.
std::vector<Command> HealthCommands() {
    return {
        {"status",
         "[--json]",
         "Check every node at once and print whether it answered.",
         "Each node's server is asked for its state, as refresh does, all at once; the\n"
         "outcome is kept, and velmora list and the window show it.\n"
         "--json  print an array of objects: NodeName, NodeIp, Reachable, Active, Public,\n"
         "        CheckedAt, Error\n"
         "Exit status: 0 every node answered, 2 a node did not answer (or answered with an\n"
         "error), 1 the nodes could not be checked.",
         {},
         {"--json"},
         0,
         0,
         Status},
        {"check-interval",
         "[MINUTES | off]",
         "Show or set the minutes between the window's checks of every node.",
         "Without MINUTES: print the minutes, or off. The window checks every node when it\n"
         "starts and then every MINUTES minutes (10 unless set); 0 or off: only when asked\n"
         "from its menu (\"Check all nodes\"). The window reads it when it starts.",
         {},
         {},
         0,
         1,
         CheckInterval},
    };
}

}  // namespace velmoraCli
