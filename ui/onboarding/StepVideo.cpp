#include "onboarding/StepVideo.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "onboarding/VmVideoModule.h"

namespace {

constexpr auto kVideoResource = ":/step1Video.mp4";

// Main thread only.
struct StillCache {
    double seconds = -1;
    QImage image;
};
StillCache& stillCache() {
    static StillCache cache;
    return cache;
}

}  // namespace

QString stepVideoFilePath() {
    // Main thread only; the folder lives until the process ends.
    static std::unique_ptr<QTemporaryDir> folder;
    static QString path;
    if (!path.isEmpty() && QFile::exists(path)) return path;
    if (!folder) folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid()) return {};
    const QString target = folder->filePath(QStringLiteral("step1Video.mp4"));
    QFile::remove(target);
    if (!QFile::copy(QString::fromLatin1(kVideoResource), target)) return {};
    path = target;
    return path;
}

void loadStepVideoStill(QObject* context, double seconds, std::function<void(QImage)> done) {
    QPointer<QObject> alive(context);
    const StillCache& cache = stillCache();
    if (cache.seconds == seconds && !cache.image.isNull()) {
        QImage image = cache.image;
        QTimer::singleShot(0, context, [alive, image, done = std::move(done)] {
            if (alive && done) done(image);
        });
        return;
    }
    auto deliver = [alive, seconds, done = std::move(done)](const QImage& image) {
        if (!image.isNull()) {
            stillCache().seconds = seconds;
            stillCache().image = image;
        }
        if (alive && done) done(image);
    };
    const QString path = stepVideoFilePath();
    if (!path.isEmpty() && grabVideoStill(path, seconds, deliver)) return;
    QTimer::singleShot(0, context, [deliver] { deliver({}); });
}
