/*
 * Names a cache folder, prunes it and makes uniquely named folders in it, keeping no state between
 * calls. The functions share only paths: a caller gets one, clears stale entries there or in a
 * subfolder, then asks for a new folder. Functions that return a path signal failure with an empty
 * one, while pruning logs what it cannot delete and goes on.
 */
#include "update/LocalCacheDirectory.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <QDir>
#include <QRandomGenerator>
#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

namespace LocalCacheDirectory {

namespace {

constexpr auto kOldAge = std::chrono::seconds(3600);
constexpr size_t kMaxPathBytes = 1024;

QString absoluteEnv(const char* name) {
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? value : QString();
}

}  // namespace

QString cachePathForBundleIdentifier(const QString& bundleIdentifier) {
    // The identifier must stay a single path component; a slash or a dot name would lead outside
    // its own cache folder.
    if (bundleIdentifier.isEmpty() || bundleIdentifier.contains(QLatin1Char('/')) ||
        bundleIdentifier == QLatin1String(".") || bundleIdentifier == QLatin1String(".."))
        return {};
    QString caches = absoluteEnv("XDG_CACHE_HOME");
    if (caches.isEmpty()) {
        const QString home = absoluteEnv("HOME");
        if (home.isEmpty()) return {};
        caches = home + QStringLiteral("/.cache");
    }
    return caches + QLatin1Char('/') + bundleIdentifier;
}

void removeOldItemsInDirectory(const QString& path) {
    std::error_code ec;
    const fs::path folder = path.toStdString();
    if (path.isEmpty() || !fs::is_directory(folder, ec)) return;
    const auto now = std::chrono::system_clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // The entry itself, not what a link points to.
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0) continue;
        const auto modified = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec) +
                              std::chrono::nanoseconds(st.st_mtim.tv_nsec);
        // An entry 3599 seconds old stays and one of 3600 goes; a time in the future gives a
        // negative age and stays.
        if (now - modified < kOldAge) continue;
        // A separate error code, because ec ends the loop and one stubborn entry should not.
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
        if (removeError)
            qWarning("velmora: cannot remove %s: %s", it->path().c_str(),
                     removeError.message().c_str());
    }
}

QString createUniqueDirectoryInDirectory(const QString& path) {
    if (path.isEmpty() || !QDir().mkpath(path)) return {};
    // The template is nine X, but glibc's mkdtemp replaces only the last six: the first three
    // are replaced here, from the same alphabet.
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = QStringLiteral("XXXXXXXXX");
    // The alphabet has 62 characters, so the index runs from 0 to 61 and never reaches the
    // terminating null.
    for (int i = 0; i < 3; ++i)
        name[i] = QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(62)]);
    std::string pattern = QFile::encodeName(path + QLatin1Char('/') + name).toStdString();
    if (pattern.size() > kMaxPathBytes) return {};
    // mkdtemp writes the chosen name into the pattern itself, which is then read back as the
    // result.
    if (!::mkdtemp(pattern.data())) return {};
    return QFile::decodeName(pattern.c_str());
}

}  // namespace LocalCacheDirectory
