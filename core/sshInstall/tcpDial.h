// The TCP connection an SSH session runs on, made by the core itself so that
// every wait is bounded and a cancel is seen within a tenth of a second.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace sshInstall {

struct Dialed {
    enum Failure { kNone, kNameNotFound, kNoAnswer, kRefused, kUnreachable, kCancelled };
    int Fd = -1;  // the connected socket (blocking, close-on-exec); the caller closes it
    Failure Why = kNone;
    std::string Detail;  // the system's text for kUnreachable
};

// Resolves the host (a name or a literal address) and connects to the first of
// its addresses that accepts, before the deadline; `cancelled` is asked every
// tenth of a second.
Dialed DialTcp(const std::string& host, int port, std::chrono::steady_clock::time_point deadline,
               const std::function<bool()>& cancelled);

}  // namespace sshInstall
