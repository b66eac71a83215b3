// Subcommands that work on the stored nodes.
#include <iostream>

#include "VelmoraBridge.h"
#include "cliCommand.h"
#include "nodeListOutput.h"
#include "nodeLookup.h"
#include "sharedTexts.h"
#include "terminal.h"

namespace velmoraCli {
namespace {

// Returns the status so that a handler can print and leave in one statement.
int Refuse(std::string_view text) {
    std::cerr << ShownText(text) << "\n";
    return kRefused;
}

// The flag, not the text, tells a network failure from a refusal, so callers must pass it on even
// when the text is empty.
int Fail(std::string_view text, bool networkError) {
    if (networkError) {
        std::cerr << NetworkFailureText(text) << "\n";
        return kNetworkFailure;
    }
    return Refuse(text);
}

// The paste check's code for a server whose port 9080 could not be reached at all. The window
// shows its network panel then and never the code; velmora also says what to do.
constexpr std::string_view kOpenPortCode = "s7kpg2suu3";

// Confirmation of a request that cannot be undone, unless --yes was given.
bool Confirmed(const Args& args, const std::string& question) {
    return args.Has("--yes") || Confirm(question);
}

int List(const Args& args) {
    std::vector<vmBridge::NodeModel> nodes = vmBridge::GetNodeList();
    // --names is handled first: it wins over --json and returns before the health records are
    // read.
    if (args.Has("--names")) {
        for (const auto& node : nodes)
            std::cout << node.NodeName << "\n";
        return kSuccess;
    }
    // The stored outcome of each node's last health check, without checking.
    std::vector<vmBridge::NodeHealthInfo> health = vmBridge::GetNodeHealthList();
    // --server-keys has an effect only together with --json; the table is never given it.
    std::cout << (args.Has("--json") ? NodeJson(nodes, health, args.Has("--server-keys"))
                                     : NodeTable(nodes, health));
    return kSuccess;
}

int Add(const Args& args) {
    return AddNode(args.Positional[0], args);
}

}  // namespace

// Fetches the node's key from its server, then stores the node. "velmora install" calls it too,
// with Args that hold no positionals, so it may read only the options --name and --public and must
// take the key text from pasted.
int AddNode(const std::string& pasted, const Args& args) {
    vmBridge::GetNodeInfo fetched;
    {
        Spinner spinner("Asking the server for its key");
        fetched = vmBridge::GetVmServerConnectKey(pasted);
    }
    // Tested before the general failure below, which would print the bare code instead of the
    // advice about the port.
    if (fetched.networkError && fetched.ErrInfo == kOpenPortCode) {
        std::cerr << vmTexts::kNetworkProblem
                  << "\nPort 9080 of the server cannot be reached: if the server has a firewall, "
                     "open TCP port 9080 there.\n";
        return kNetworkFailure;
    }
    // Both are checked because a network failure may come without a text.
    if (fetched.networkError || !fetched.ErrInfo.empty())
        return Fail(fetched.ErrInfo, fetched.networkError);

    vmBridge::NodeModel node;
    // The pasted text becomes the node's ManagerKey, the value the other commands here hand to the
    // core to say which node they mean.
    node.ManagerKey = pasted;
    node.NodeKey = fetched.NodeKey;
    node.NodeIp = fetched.NodeIp;
    // Empty when --name was not given.
    node.NodeName = args.Value("--name");
    node.Public = args.Has("--public");
    vmBridge::AddServerErrorInfo added;
    {
        Spinner spinner("Adding the node");
        added = vmBridge::AddServer(node);
    }
    if (!added.ErrContent.empty()) return Fail(added.ErrContent, added.networkError);

    // The name is read back from the selected node because node.NodeName holds just what --name
    // gave. If no node is selected, that value is printed instead.
    std::optional<vmBridge::NodeModel> selected = vmBridge::GetSelectedNode();
    std::cout << "Added \"" << (selected ? selected->NodeName : node.NodeName) << "\" ("
              << node.NodeIp << ", " << (node.Public ? vmTexts::kPublic : vmTexts::kPrivate)
              << "); it is now the selected node.\n";
    return kSuccess;
}

namespace {

// Runs body with the node the first argument names, or refuses.
int WithNode(const Args& args, const std::function<int(const vmBridge::NodeModel&)>& body) {
    // The node lives in this function, so body may use its reference only until it returns. Body's
    // result becomes the exit status, and it does not run at all when the name matches nothing.
    std::optional<vmBridge::NodeModel> node = FindNode(args.Positional[0]);
    if (!node) return Refuse(NoSuchNodeText(args.Positional[0]));
    return body(*node);
}

int Select(const Args& args) {
    return WithNode(args, [](const vmBridge::NodeModel& node) {
        std::string message = vmBridge::SelectNode(node.ManagerKey);
        if (!message.empty()) return Refuse(message);
        std::cout << "Selected \"" << node.NodeName << "\".\n";
        // The cast is needed: Refuse returns int and kSuccess is an ExitStatus, and a lambda
        // without a stated return type must return the same type everywhere.
        return int(kSuccess);
    });
}

int Rename(const Args& args) {
    return WithNode(args, [&](const vmBridge::NodeModel& node) {
        // An empty message means success. Positional[1] exists because the table demands two
        // positionals for rename.
        std::string message = vmBridge::RenameNode(node.ManagerKey, args.Positional[1]);
        if (!message.empty()) return Refuse(message);
        std::cout << vmTexts::kRenamed << "\n";
        return int(kSuccess);
    });
}

int Refresh(const Args& args) {
    return WithNode(args, [](const vmBridge::NodeModel& node) {
        vmBridge::RefereshInfo info;
        {
            Spinner spinner("Refreshing \"" + node.NodeName + "\"");
            info = vmBridge::RefreshVpnServer_NotAllowInMainThread(node.ManagerKey);
        }
        // The time is printed only for a successful refresh, while the status line follows in both
        // cases.
        if (info.success) std::cout << vmTexts::kLastRefreshedAt << info.updateTime << "\n";
        // As the window shows it: a node that did not answer is inactive. Only a refresh with
        // a definite outcome is stored, so after a network failure "list" still shows the
        // state of the last one, as the window does when it opens the node.
        std::cout << "Status: " << (info.status ? vmTexts::kActive : vmTexts::kInactive) << "\n";
        // Comes after the status line, so an unreachable node prints its inactive status on
        // standard output and the reason on standard error. The exit status is 2 for a network
        // failure and 1 otherwise.
        if (!info.status) return Fail(info.Msg, info.networkError);
        std::cout << (info.Public ? vmTexts::kPermissionPublic : vmTexts::kPermissionPrivate)
                  << "\n";
        return int(kSuccess);
    });
}

int ResetKey(const Args& args) {
    return WithNode(args, [&](const vmBridge::NodeModel& node) {
        // Asked before the spinner starts and before anything is sent; declining exits with 1, so
        // a script can tell that nothing was done.
        if (!Confirmed(args, vmTexts::kConfirmResetKey)) {
            return Refuse("The key was not reset.");
        }
        vmBridge::KeyInfo info;
        {
            Spinner spinner("Resetting the key");
            // Passes the stored permission along with the reset, so the request carries the node's
            // present setting.
            info = vmBridge::ResetVpnServerConnectKey(node.ManagerKey, node.Public);
        }
        if (info.networkError || !info.Msg.empty()) return Fail(info.Msg, info.networkError);
        std::cout << vmTexts::kKeyReset << "\n"
                  << vmTexts::kVelmoraKeyLabel << info.Nodekey << "\n";
        return int(kSuccess);
    });
}

// Serves both "public" and "private"; the table wraps it in lambdas that fix makePublic, since Run
// takes nothing but the Args.
int ChangePermission(const Args& args, bool makePublic) {
    return WithNode(args, [&](const vmBridge::NodeModel& node) {
        const char* question =
            makePublic ? vmTexts::kConfirmMakePublic : vmTexts::kConfirmMakePrivate;
        if (!Confirmed(args, question)) return Refuse("The permission was not changed.");
        vmBridge::KeyInfo info;
        {
            Spinner spinner("Changing the permission");
            info = vmBridge::ChangePermission(node.ManagerKey, makePublic);
        }
        if (info.networkError || !info.Msg.empty()) return Fail(info.Msg, info.networkError);
        std::cout << (makePublic ? vmTexts::kChangedToPublic : vmTexts::kChangedToPrivate) << "\n";
        // The key line appears only when the answer contains a key, so no empty label is printed.
        if (!info.Nodekey.empty()) std::cout << vmTexts::kVelmoraKeyLabel << info.Nodekey << "\n";
        return int(kSuccess);
    });
}

int Remove(const Args& args) {
    return WithNode(args, [&](const vmBridge::NodeModel& node) {
        const bool localOnly = args.Has("--local-only");
        if (!Confirmed(args, localOnly ? "Are you sure to remove the node from this computer? The "
                                         "server software stays on the server."
                                       : vmTexts::kConfirmRemove)) {
            return Refuse("The node was not removed.");
        }
        // The server is dealt with before the local record is deleted. The other way round, a
        // failed uninstall could not be repeated, because WithNode finds only stored nodes.
        if (!localOnly) {
            vmBridge::KeyInfo info;
            {
                Spinner spinner("Uninstalling the server software");
                info = vmBridge::UninstallVpnServerAndSelf(node.ManagerKey);
            }
            // Nothing is deleted when the server could not be reached; any
            // other failure of the uninstall still removes the node here.
            if (info.networkError) return Fail(info.Msg, true);
            // Shown as a warning only: the node is still deleted below and the command exits with
            // 0.
            if (!info.Msg.empty()) std::cerr << ShownText(info.Msg) << "\n";
        }
        vmBridge::DeleteNodeByKeyAndAutoSelect(node.ManagerKey);
        std::cout << vmTexts::kRemoved << "\n";
        // The deletion may have moved the selection, so it is read again. Nothing is printed when
        // no node is selected.
        if (auto selected = vmBridge::GetSelectedNode())
            std::cout << "Selected \"" << selected->NodeName << "\".\n";
        return int(kSuccess);
    });
}

// Prints the key from the stored record; the node's server is not asked, so the text is as recent
// as that record.
int Share(const Args& args) {
    return WithNode(args, [](const vmBridge::NodeModel& node) {
        std::cout << vmTexts::kVelmoraKeyLabel << node.NodeKey << "\n"
                  << vmTexts::kShareInvitation << vmBridge::GetDownloadUrl() << "\n";
        return int(kSuccess);
    });
}

// A plain character pointer, so rows that add text to it must make a std::string first; two
// pointers cannot be joined with "+".
const char* kNodeHelp = "NODE is a node's name or its server key text.";

}  // namespace

// Each row fills Command in the order of its fields, so the two lists are value options, then
// flags, and the two numbers are the least and greatest count of positionals. The handlers index
// Positional without checks: lowering rename's 2 or another row's 1 would let them read past the
// end. An option missing from its row is refused by ParseArgs before the handler can see it.
std::vector<Command> NodeCommands() {
    return {
        {"list",
         "[--json [--server-keys] | --names]",
         "List the nodes and how their last health check went; * marks the selected one.",
         "Nothing is checked: velmora status checks every node.\n"
         "--json         print the records as JSON, with Reachable, CheckedAt and Error of\n"
         "               the last check (null when never checked)\n"
         "--server-keys  with --json: include each server key text (it holds the server's\n"
         "               management key; keep it private)\n"
         "--names        print only the names, one a line",
         {},
         {"--json", "--server-keys", "--names"},
         0,
         0,
         List},
        {"add",
         "SERVER-KEY-TEXT [--name NAME] [--public]",
         "Add the node whose installer printed SERVER-KEY-TEXT and select it.",
         "--name NAME  the node's name (default: the next \"Provider node N\")\n"
         "--public     list the node's key on the website (default: private)",
         {"--name"},
         {"--public"},
         1,
         1,
         Add},
        {"select", "NODE", "Make NODE the selected node.", kNodeHelp, {}, {}, 1, 1, Select},
        {"rename", "NODE NEW-NAME", "Rename NODE.", kNodeHelp, {}, {}, 2, 2, Rename},
        {"refresh", "NODE", "Ask NODE's server for its state.", kNodeHelp, {}, {}, 1, 1, Refresh},
        {"reset-key",
         "NODE [--yes]",
         "Give NODE a new Velmora key; the old one stops working.",
         std::string(kNodeHelp) + "\n--yes  do not ask for confirmation",
         {},
         {"--yes"},
         1,
         1,
         ResetKey},
        {"public",
         "NODE [--yes]",
         "Make NODE public: its key is shown on the website.",
         std::string(kNodeHelp) + "\n--yes  do not ask for confirmation",
         {},
         {"--yes"},
         1,
         1,
         [](const Args& a) { return ChangePermission(a, true); }},
        {"private",
         "NODE [--yes]",
         "Make NODE private; its key is reset.",
         std::string(kNodeHelp) + "\n--yes  do not ask for confirmation",
         {},
         {"--yes"},
         1,
         1,
         [](const Args& a) { return ChangePermission(a, false); }},
        {"remove",
         "NODE [--yes] [--local-only]",
         "Uninstall the server software from NODE and remove NODE from this computer.",
         std::string(kNodeHelp) +
             "\n--yes         do not ask for confirmation"
             "\n--local-only  only remove NODE from this computer; the server is not contacted",
         {},
         {"--yes", "--local-only"},
         1,
         1,
         Remove},
        {"share",
         "NODE",
         "Print the text that shares NODE's Velmora key.",
         kNodeHelp,
         {},
         {},
         1,
         1,
         Share},
    };
}

}  // namespace velmoraCli
