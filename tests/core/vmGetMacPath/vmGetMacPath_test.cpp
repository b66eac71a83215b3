/*
 * Checks how the application data path is chosen: an absolute XDG_DATA_HOME is used as it is,
 * otherwise .local/share under HOME, and without HOME under the home in the password database.
 */
#include "vmGetMacPath/vmGetMacPath.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// Null removes the variable, while "" sets it to an empty value; the cases need both.
void SetOrUnset(const char* name, const char* value) {
    if (value) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

}  // namespace

TEST(AppSupportPath, PrefersAnAbsoluteXdgDataHomeElseHomeLocalShare) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string want;
    };
    const char* passwdHome = ::getpwuid(::getuid())->pw_dir;
    for (const Case& c : std::vector<Case>{
             {"/data/x", "/home/u", "/data/x"},
             {"", "/home/u", "/home/u/.local/share"},
             {nullptr, "/home/u", "/home/u/.local/share"},
             {"relative/x", "/home/u", "/home/u/.local/share"},
             {nullptr, nullptr, std::string(passwdHome) + "/.local/share"},
         }) {
        // Both variables are set or removed in each case, so no case depends on the one before.
        SetOrUnset("XDG_DATA_HOME", c.xdg);
        SetOrUnset("HOME", c.home);
        EXPECT_EQ(vmGetMacPath::MustGetAppSupportPath(), c.want)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}
