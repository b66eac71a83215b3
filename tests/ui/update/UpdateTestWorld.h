// Process-wide setup of the update window's tests: a temporary home with the node database,
// caches and applications folder, a loopback HTTPS website trusted through VELMORA_CA_FILE,
// a publisher key of the tests' own, and builders of update archives.
#pragma once

#include <QString>
#include <string>

#include "support/HttpsTestServer.h"
#include "support/TempDir.h"
#include "zumBundleSign/zumBundleSign.h"

struct UpdateTestWorld {
    TempDir home;
    KeyAndCert ca;
    KeyAndCert serverIdentity;  // for IP 127.0.0.1
    HttpsTestServer server;
    zumBundleSign::KeyPair publisher;
    std::string applications;  // VELMORA_APPLICATIONS_DIR
    std::string caches;        // XDG_CACHE_HOME
    std::string launchMarker;  // written by the program of the test bundles when started

    // Call before the application object exists.
    UpdateTestWorld();
    // Call once the application object exists: its identity, the database, the hooks.
    void startApplication();

    std::string baseUrl() const;
    // The check's answer announcing `version` (NeedUpdate as given) with the archive's address.
    void answerCheck(const std::string& version, bool needUpdate, const std::string& zipPath);
    // PersistentDownloads of this application.
    std::string downloads() const;
    std::string installedBundle() const;
    // An installed bundle whose program reads "old".
    void installOldBundle() const;
    // The installed bundle is still the old one and nothing else lies beside it.
    bool oldBundleUntouched() const;
};

UpdateTestWorld& World();

// A bundle folder: its program records the pid it replaces in the world's launch marker.
std::string MakeBundleFolder(const std::string& folder, const std::string& version);
// Signs the folder with the key and packs it under the top folder name.
std::string MakeArchive(const std::string& folder, const std::string& privateKeyPem,
                        const std::string& topName = "Velmora Node Manager.app");
// An archive holding a good bundle and one entry that climbs out of the destination.
std::string MakeZipSlipArchive(const std::string& folder, const std::string& privateKeyPem);
