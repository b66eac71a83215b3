/*
 * Gives the time limits of the calls. Each passes through one function, where an environment
 * variable can shorten it but not lengthen it.
 */
#include "callTimeouts/callTimeouts.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "zumLog/zumLog.h"

namespace callTimeouts {
namespace {

// The variable's value, or nullopt when it is unset or not a whole number of
// milliseconds above 0 (then the defaults hold and the log says why).
std::optional<std::chrono::milliseconds> ReadTestTimeout() {
    const char* text = std::getenv(kTestTimeoutVariable);
    if (!text) return std::nullopt;
    const std::string_view value(text);
    long long ms = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
    // from_chars stops at the first character that does not fit, so the end check is what refuses
    // "500ms".
    if (ec != std::errc() || end != value.data() + value.size() || ms < 1) {
        zumLog::Log("[callTimeouts] ignored", kTestTimeoutVariable, "=", value);
        return std::nullopt;
    }
    zumLog::Log("[callTimeouts] test time-out in effect:", kTestTimeoutVariable, "=", ms);
    return std::chrono::milliseconds(ms);
}

std::chrono::milliseconds Bounded(std::chrono::milliseconds normal) {
    // A static local is initialised once, even with several threads calling, so the variable is
    // read and logged at the first use and later changes to it have no effect.
    static const std::optional<std::chrono::milliseconds> testTimeout = ReadTestTimeout();
    // With a test value of 500, a limit of 2000 ms becomes 500 ms and one of 200 ms stays.
    return testTimeout ? std::min(normal, *testTimeout) : normal;
}

}  // namespace

std::chrono::milliseconds WatchdogCall() {
    return Bounded(kWatchdogCall);
}

std::chrono::milliseconds PortTest() {
    return Bounded(kPortTest);
}

std::chrono::milliseconds UpdateCheck() {
    return Bounded(kUpdateCheck);
}

std::chrono::milliseconds SshConnect() {
    return Bounded(kSshConnect);
}

std::chrono::milliseconds SshInstall(std::chrono::milliseconds timeLimit) {
    // A limit of zero or less selects the default; the test value bounds a caller's own limit too.
    return Bounded(timeLimit.count() > 0 ? timeLimit : kSshInstall);
}

}  // namespace callTimeouts
