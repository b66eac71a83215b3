/*
 * Creates the certificates and sets the environment the update tests share, once per process.
 */
#include "TestWorld.h"

#include <csignal>
#include <cstdlib>

#include "support/HttpsTestServer.h"

TestWorld::TestWorld()
    : ca(MakeTestCa("velmora test CA")),
      server(MakeServerCert(ca, "IP:127.0.0.1")),
      caFile(home / "test-ca.pem"),
      domain("127.0.0.1:" + std::to_string(SharedListenerPort())) {
    std::signal(SIGPIPE, SIG_IGN);  // as the application does at launch
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("VELMORA_TARGET_DOMAIN", domain.c_str(), 1);
    // The server certificate is signed by this CA, so clients need the file to accept it.
    WriteCertPem(ca.cert.get(), caFile);
    ::setenv("VELMORA_CA_FILE", caFile.c_str(), 1);
}

TestWorld& World() {
    static TestWorld world;
    return world;
}

namespace {
// Runs World() during static initialization, before main starts any test.
const bool kWorldReady = (World(), true);
}  // namespace
