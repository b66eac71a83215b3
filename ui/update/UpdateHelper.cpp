/*
 * Takes a downloaded zip through unpacking, signature check and installation on a background
 * thread, then starts the installed program and ends this one. AutoUpdateWithAppName stops at the
 * first failed step and reports through the completion; installApp records the outcome in a flag.
 * lanchApp does nothing unless that flag is set, so it belongs after a successful completion. The
 * key has a mutex because the background work reads it, while the terminate handler has no lock
 * and stays on the main thread.
 */
#include "update/UpdateHelper.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <atomic>
#include <mutex>

#include "bridge/VelmoraBridge.h"
#include "kit/VmShared.h"
#include "update/bundleInstall.h"
#include "velmora_settings.h"
#include "zumBundleSign/zumBundleSign.h"

namespace UpdateHelper {

namespace {

// Written by the installing background thread, read on the main thread after the hop.
std::atomic<bool> installedFlag{false};

std::mutex publisherKeyMutex;
std::string publisherKey = VELMORA_PUBLISHER_PUBLIC_KEY_HEX;  // guarded by publisherKeyMutex

// Main thread only.
std::function<void()>& terminateHandler() {
    static std::function<void()> handler = [] { QCoreApplication::quit(); };
    return handler;
}

}  // namespace

QString applicationsFolder() {
    const QString configured = qEnvironmentVariable("VELMORA_APPLICATIONS_DIR");
    // cleanPath drops a trailing slash, so "/opt/apps/" becomes "/opt/apps" and joined paths have
    // no double slash.
    if (QDir::isAbsolutePath(configured)) return QDir::cleanPath(configured);
    return QDir::homePath() + QStringLiteral("/Applications");
}

QString installedBundlePath(const QString& bundleName) {
    return applicationsFolder() + QLatin1Char('/') + bundleName;
}

void AutoUpdateWithAppName(const QString& bundleName, const QString& zipPath,
                           const QString& destinationFolder, const QString& uniqueFolder,
                           Completion completion) {
    // Cleared before the arguments are checked, so even a rejected call makes lanchApp refuse
    // until an installation succeeds.
    installedFlag = false;
    if (bundleName.isEmpty() || zipPath.isEmpty() || destinationFolder.isEmpty() ||
        uniqueFolder.isEmpty()) {
        // This completion runs on the calling thread, before the function returns.
        completion(false);
        return;
    }
    // Captured by value, since the work may outlive the caller's arguments.
    runInBackground([=] {
        const std::string top =
            vmBridge::UnzipFileToPath(zipPath.toStdString(), destinationFolder.toStdString());
        if (top.empty()) {
            completion(false);
            return;
        }
        // The bundle is taken by its fixed name, whatever folder the archive called its top.
        const QString bundle = destinationFolder + QLatin1Char('/') + bundleName;
        // An error value tests true. The check comes before installApp, so a refused bundle never
        // reaches the applications folder.
        if (zumErr::Err err = zumBundleSign::VerifyBundle(QFile::encodeName(bundle).toStdString(),
                                                          publisherPublicKeyHex())) {
            qWarning("velmora: the update is refused: %s", err->what());
            completion(false);
            return;
        }
        installApp(bundle, bundleName, completion);
    });
}

void installApp(const QString& sourceBundle, const QString& bundleName, Completion completion) {
    const zumErr::Err err = bundleInstall::InstallBundleAtomically(
        QFile::encodeName(sourceBundle).toStdString(),
        QFile::encodeName(installedBundlePath(bundleName)).toStdString());
    if (err) qWarning("velmora: the update was not installed: %s", err->what());
    // The flag is set before the completion runs, so a completion that leads to lanchApp already
    // finds it.
    installedFlag = !err;
    completion(!err);
}

bool lanchApp() {
    if (!installedFlag) return false;
    QProcess process;
    // The path uses kBundleName, not the name given to the installation, so the two have to match.
    process.setProgram(installedBundlePath(kBundleName) + QLatin1Char('/') + kExecutableInBundle);
    // The new copy waits for this one to end before it claims the single-instance socket.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMORA_REPLACES_PID"), QString::number(::getpid()));
    process.setProcessEnvironment(environment);
    // True only once the program has been started (exec succeeded).
    if (!process.startDetached()) {
        qWarning("velmora: cannot start %s", qPrintable(process.program()));
        return false;
    }
    // Reached only after the new copy has started; with an empty handler this application keeps
    // running.
    if (terminateHandler()) terminateHandler()();
    return true;
}

bool installed() {
    return installedFlag;
}

std::string publisherPublicKeyHex() {
    std::lock_guard<std::mutex> lock(publisherKeyMutex);
    // The copy is made while the lock is held, so a later replacement does not touch the caller's
    // string.
    return publisherKey;
}

void setPublisherPublicKeyHex(const std::string& hex) {
    std::lock_guard<std::mutex> lock(publisherKeyMutex);
    publisherKey = hex;
}

void setTerminateHandler(std::function<void()> handler) {
    terminateHandler() = std::move(handler);
}

}  // namespace UpdateHelper
