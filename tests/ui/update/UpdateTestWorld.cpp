/*
 * Builds one shared environment for the update tests and the archives they serve. The constructor
 * starts the HTTPS server and points the environment variables at the temporary home, then
 * `startApplication` sets the application identity, the database and the publisher's public key.
 * `answerCheck` publishes an answer whose download address leads back to the same server. The
 * archive builders go from folder to signature to zip and return the zip's bytes, while the bundle
 * helpers lay down an old installation and later check it.
 */
#include "UpdateTestWorld.h"

#include <zip.h>

#include <QApplication>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "bridge/VelmoraBridge.h"
#include "bundleArchive.h"
#include "update/UpdateHelper.h"
#include "zumFile/zumFile.h"

namespace fs = std::filesystem;

// Members are initialised in the order the struct declares them: the authority before the
// certificate it signs, that before the server, and `home` before the paths made from it.
UpdateTestWorld::UpdateTestWorld()
    : ca(MakeTestCa("velmora update test CA")),
      serverIdentity(MakeServerCert(ca, "IP:127.0.0.1")),
      server(serverIdentity),
      publisher(zumBundleSign::MustGenerateKeyPair()),
      applications(home / "Applications"),
      caches(home / "cache"),
      launchMarker(home / "launched.txt") {
    std::signal(SIGPIPE, SIG_IGN);  // as the application does at launch
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", caches.c_str(), 1);
    ::setenv("VELMORA_APPLICATIONS_DIR", applications.c_str(), 1);
    const std::string domain = "127.0.0.1:" + std::to_string(server.Port());
    ::setenv("VELMORA_TARGET_DOMAIN", domain.c_str(), 1);
    const std::string caFile = home / "test-ca.pem";
    WriteCertPem(ca.cert.get(), caFile);
    ::setenv("VELMORA_CA_FILE", caFile.c_str(), 1);
}

void UpdateTestWorld::startApplication() {
    QApplication::setApplicationName(QStringLiteral("Velmora Node Manager"));
    QApplication::setApplicationVersion(QStringLiteral("1.3"));
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora-node-manager"));
    vmBridge::CreatDb();
    vmBridge::SetNetworkReachableForTest(true);
    UpdateHelper::setPublisherPublicKeyHex(publisher.publicKeyHex);
}

std::string UpdateTestWorld::baseUrl() const {
    return "https://127.0.0.1:" + std::to_string(server.Port());
}

void UpdateTestWorld::answerCheck(const std::string& version, bool needUpdate,
                                  const std::string& zipPath) {
    const std::string body = std::string("{\"NeedUpdate\":") + (needUpdate ? "true" : "false") +
                             ",\"ZipDownloadUrl\":\"" + baseUrl() + zipPath +
                             "\",\"LatestVersion\":\"" + version +
                             "\",\"LatestReleaseDate\":\"2020-05-01\",\"LatestCid\":\"abc12345\","
                             "\"ReleaseNote\":\"<p>Faster key reset.</p>\"}";
    server.SetRoute("/?", HttpAnswer(200, "application/json", body));
}

std::string UpdateTestWorld::downloads() const {
    return caches + "/velmora-node-manager/PersistentDownloads";
}

std::string UpdateTestWorld::installedBundle() const {
    return applications + "/Velmora Node Manager.app";
}

// Clearing the whole applications folder first leaves exactly one bundle with one program in it,
// which is the state `oldBundleUntouched` counts on.
void UpdateTestWorld::installOldBundle() const {
    zumFile::MustDelete(applications);
    zumFile::MustWriteFileWithMkdir(installedBundle() + "/bin/velmora-node-manager", "old");
}

bool UpdateTestWorld::oldBundleUntouched() const {
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(applications))
        ++entries;
    // The recursive walk counts folders too, so an untouched bundle gives 2: "bin" and the program
    // inside it. A missing folder makes the iterator throw instead of returning false.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(installedBundle()))
        ++files;
    return entries == 1 && files == 2 &&
           zumFile::MustReadFile(installedBundle() + "/bin/velmora-node-manager") == "old";
}

// The world is built on the first call, so that call must come before the application object is
// made.
UpdateTestWorld& World() {
    static UpdateTestWorld world;
    return world;
}

std::string MakeBundleFolder(const std::string& folder, const std::string& version) {
    zumFile::MustDelete(folder);
    // The marker's path is written into the script now, but the pid variable is left for the shell
    // to expand at launch.
    zumFile::MustWriteFileWithMkdir(
        folder + "/bin/velmora-node-manager",
        "#!/bin/sh\necho \"$VELMORA_REPLACES_PID\" > '" + World().launchMarker + "'\n");
    zumFile::MustWriteFileWithMkdir(folder + "/lib/libvelmora_core.so", "core " + version);
    return folder;
}

// Signing comes before packing, so the zip holds the folder as signing left it. The zip is written
// beside the folder, not inside, and so cannot pack itself.
std::string MakeArchive(const std::string& folder, const std::string& privateKeyPem,
                        const std::string& topName) {
    zumBundleSign::MustSignBundle(folder, privateKeyPem);
    const std::string zipPath = folder + ".zip";
    signBundle::MustZipBundle(folder, topName, zipPath);
    return zumFile::MustReadFile(zipPath);
}

std::string MakeZipSlipArchive(const std::string& folder, const std::string& privateKeyPem) {
    zumBundleSign::MustSignBundle(folder, privateKeyPem);
    const std::string zipPath = folder + ".zip";
    signBundle::MustZipBundle(folder, "Velmora Node Manager.app", zipPath);
    int error = 0;
    zip_t* archive = zip_open(zipPath.c_str(), 0, &error);
    static const char kEvil[] = "evil";
    // The length 4 leaves out the terminating zero. libzip reads the buffer only in `zip_close`,
    // so the array is static, and the final 0 tells libzip not to free it.
    zip_source_t* source = archive ? zip_source_buffer(archive, kEvil, 4, 0) : nullptr;
    if (!source || zip_file_add(archive, "../../../evil.txt", source, 0) < 0 ||
        zip_close(archive) != 0)
        throw std::runtime_error("zip-slip archive");
    return zumFile::MustReadFile(zipPath);
}
