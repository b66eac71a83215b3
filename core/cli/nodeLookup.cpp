/*
 * Resolves what the user typed to a node record and prepares core messages for printing. The
 * lookup reads the node list afresh on each call and returns a copy, so the result outlives that
 * list.
 */
#include "nodeLookup.h"

#include "sharedTexts.h"
#include "zumFile/zumFile.h"

namespace velmoraCli {

std::optional<vmBridge::NodeModel> FindNode(const std::string& nameOrServerKey) {
    std::vector<vmBridge::NodeModel> nodes = vmBridge::GetNodeList();
    for (const auto& node : nodes)
        if (node.NodeName == nameOrServerKey) return node;
    // Names are taken as typed; a server key as the core stores it, without surrounding blanks.
    for (const auto& node : nodes)
        if (node.ManagerKey == zumFile::TrimAsciiSpace(nameOrServerKey)) return node;
    return std::nullopt;
}

std::string NoSuchNodeText(const std::string& nameOrServerKey) {
    // The prefix alone decides whether the typed text is repeated, whether or not the rest is a
    // well-formed key.
    if (nameOrServerKey.starts_with("vmnm:")) return "No node has that server key.";
    return "No node is named \"" + nameOrServerKey + "\".";
}

std::string ShownText(std::string_view coreText) {
    return std::string(zumFile::TrimAsciiSpace(coreText));
}

std::string NetworkFailureText(std::string_view coreText) {
    std::string shown = ShownText(coreText);
    // A text of blanks alone is also empty after trimming and gets the general message.
    return shown.empty() ? vmTexts::kNetworkProblem : shown;
}

}  // namespace velmoraCli
