// Finding the node a command line names, by its name or its server key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "VelmoraBridge.h"

namespace velmoraCli {

// Names are looked at first; a node whose name is another node's server key
// text is not reachable by that key.
std::optional<vmBridge::NodeModel> FindNode(const std::string& nameOrServerKey);

// The refusal to print when FindNode found nothing. A server key is a
// secret, so it is never repeated back.
std::string NoSuchNodeText(const std::string& nameOrServerKey);

// A core text as printed: without the blanks around it (the text of a
// failure in transport begins with one).
std::string ShownText(std::string_view coreText);

// The message for a failure the core flagged as a network failure, also
// when it left no text of its own.
std::string NetworkFailureText(std::string_view coreText);

}  // namespace velmoraCli
