// Installs a downloaded update: unpacks the archive, checks the bundle's signature and copies
// it into the applications folder; then starts the new copy and ends this one.
#pragma once

#include <QString>
#include <functional>
#include <string>

namespace UpdateHelper {

// Runs on a background thread; the caller hops back to the main thread itself.
using Completion = std::function<void(bool success)>;

// The fixed name of the application bundle.
inline const QString kBundleName = QStringLiteral("Velmora Node Manager.app");
// The program inside a bundle.
inline const QString kExecutableInBundle = QStringLiteral("bin/velmora-node-manager");

// VELMORA_APPLICATIONS_DIR when set to an absolute path, else $HOME/Applications.
QString applicationsFolder();
// Where a bundle of that name is installed.
QString installedBundlePath(const QString& bundleName);

// Unpacks the zip into the destination folder in the background, checks the bundle named
// `bundleName` inside it and installs it. Any empty argument fails at once.
void AutoUpdateWithAppName(const QString& bundleName, const QString& zipPath,
                           const QString& destinationFolder, const QString& uniqueFolder,
                           Completion completion);
// Replaces the installed bundle with a copy of the source bundle; a failure leaves the old one.
// Sets the installed flag on success. Runs on the calling thread.
void installApp(const QString& sourceBundle, const QString& bundleName, Completion completion);
// Only after an installation in this run: starts the installed program and, once it runs,
// ends this application. False when nothing was started.
bool lanchApp();

// Set by a successful installApp, cleared when an installation starts.
bool installed();

// The publisher's public key bundles are checked with (the build setting unless replaced).
std::string publisherPublicKeyHex();
// Tests sign with keys of their own.
void setPublisherPublicKeyHex(const std::string& hex);
// What ends this application after lanchApp; tests replace it. Main thread.
void setTerminateHandler(std::function<void()> handler);

}  // namespace UpdateHelper
