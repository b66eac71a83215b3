/*
 * Turns the compiled-in media into usable form: the mp4 is copied into a temporary folder, the
 * still is loaded directly.
 */
#include "onboarding/StepVideo.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace {

constexpr auto kVideoResource = ":/step1Video.mp4";
constexpr auto kStillResource = ":/step1VideoStill.png";

}  // namespace

QString stepVideoFilePath() {
    // Main thread only; the folder lives until the process ends.
    static std::unique_ptr<QTemporaryDir> folder;
    static QString path;
    if (!path.isEmpty() && QFile::exists(path)) return path;
    if (!folder) folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid()) return {};
    const QString target = folder->filePath(QStringLiteral("step1Video.mp4"));
    // QFile::copy does not overwrite, so whatever lies at the target goes first.
    QFile::remove(target);
    if (!QFile::copy(QString::fromLatin1(kVideoResource), target)) return {};
    // Set only after success, so a failed copy is tried again.
    path = target;
    return path;
}

QImage stepVideoStill() {
    return QImage(QString::fromLatin1(kStillResource));
}
