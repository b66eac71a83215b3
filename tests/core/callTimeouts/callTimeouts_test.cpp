// The bounds of outside calls and the test variable that shortens them, each
// case in a child process of its own, since the variable is read once.
#include "callTimeouts/callTimeouts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <optional>
#include <string>

#include "core/store/childProcess.h"

namespace {

// "<watchdog call> <port test> <update check> <ssh connect> <ssh install>
// <ssh install limited to 20 minutes>" in milliseconds, as a child with the
// variable set to `value` (unset for nullopt) sees them.
std::string BoundsSeenWith(std::optional<std::string> value) {
    ChildResult child = RunInChild([&] {
        if (value) {
            ::setenv(callTimeouts::kTestTimeoutVariable, value->c_str(), 1);
        } else {
            ::unsetenv(callTimeouts::kTestTimeoutVariable);
        }
        std::fprintf(stderr, "%lld %lld %lld %lld %lld %lld",
                     (long long)callTimeouts::WatchdogCall().count(),
                     (long long)callTimeouts::PortTest().count(),
                     (long long)callTimeouts::UpdateCheck().count(),
                     (long long)callTimeouts::SshConnect().count(),
                     (long long)callTimeouts::SshInstall().count(),
                     (long long)callTimeouts::SshInstall(std::chrono::minutes(20)).count());
    });
    EXPECT_TRUE(child.exited);
    return child.stderrText;
}

TEST(CallTimeouts, TheVariableShortensEveryBoundAndNothingElseChangesThem) {
    // The install over SSH: 10 minutes unless its own time limit says otherwise.
    const std::string kNormal = "30000 10000 60000 30000 600000 1200000";
    const struct {
        std::optional<std::string> value;
        std::string bounds;
    } cases[] = {
        {std::nullopt, kNormal},
        {"2000", "2000 2000 2000 2000 2000 2000"},
        {"15000", "15000 10000 15000 15000 15000 15000"},  // a bound already shorter stays
        {"90000", "30000 10000 60000 30000 90000 90000"},  // never longer than normal
        {"1", "1 1 1 1 1 1"},
        // Not a whole number of milliseconds above 0: the normal bounds.
        {"", kNormal},
        {"0", kNormal},
        {"-5", kNormal},
        {"2s", kNormal},
        {" 2000", kNormal},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BoundsSeenWith(c.value), c.bounds) << c.value.value_or("(unset)");
    }
}

TEST(CallTimeouts, TheVariableIsReadOnceBeforeTheFirstBound) {
    ChildResult child = RunInChild([] {
        ::setenv(callTimeouts::kTestTimeoutVariable, "500", 1);
        const long long first = callTimeouts::WatchdogCall().count();
        ::setenv(callTimeouts::kTestTimeoutVariable, "700", 1);
        std::fprintf(stderr, "%lld %lld", first, (long long)callTimeouts::WatchdogCall().count());
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.stderrText, "500 500");
}

}  // namespace
