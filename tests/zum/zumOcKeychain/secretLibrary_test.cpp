// libsecret is opened by the first keychain call that can reach a bus, not at load: this program
// does not link it, so it is mapped only once the keychain opened it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/MappedFiles.h"
#include "support/TempDir.h"
#include "zumOcKeychain/zumOcKeychain.h"

TEST(SecretLibrary, OpenedByTheFirstCallThatCanReachABus) {
    TempDir dir;
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    EXPECT_FALSE(IsMapped("libsecret-1"));
    EXPECT_FALSE(IsMapped("libgio-2.0"));

    // No bus at all: nothing to ask, nothing opened.
    EXPECT_EQ(zumOcKeychain::KvGet("svc", "acct"), "");
    EXPECT_FALSE(IsMapped("libsecret-1"));

    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir / "no-such-socket").c_str(), 1);
    EXPECT_EQ(zumOcKeychain::KvGet("svc", "acct"), "");
    EXPECT_TRUE(IsMapped("libsecret-1"));
}
