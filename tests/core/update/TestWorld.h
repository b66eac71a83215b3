// Process-wide setup of the update-check tests. The website domain is read
// once per process, so it points at the loopback listener before any test
// runs; the device id's stores live in a temporary home.
#pragma once

#include <string>

#include "support/TempDir.h"
#include "support/TestPki.h"

struct TestWorld {
    TempDir home;
    KeyAndCert ca;
    KeyAndCert server;  // signed by ca, for 127.0.0.1
    std::string caFile;
    std::string domain;  // 127.0.0.1:<port of the shared listener>

    TestWorld();
};

TestWorld& World();

// curl words a passed deadline "timed out", or "timeout" when it hits during the handshake.
inline bool MentionsTimeOut(const std::string& text) {
    return text.find("timed out") != std::string::npos || text.find("timeout") != std::string::npos;
}
