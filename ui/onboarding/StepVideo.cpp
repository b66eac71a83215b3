#include "onboarding/StepVideo.h"

#include <QFile>
#include <QMediaPlayer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <memory>

namespace {

constexpr auto kVideoResource = ":/step1Video.mp4";
// A video that never reaches the asked time still ends the wait.
constexpr int kStillTimeoutMs = 20000;

// Main thread only.
struct StillCache {
    double seconds = -1;
    QImage image;
};
StillCache& stillCache() {
    static StillCache cache;
    return cache;
}

// Plays the video silently until the frame at the asked time arrives, then hands it over and
// deletes itself.
class StillGrabber : public QObject {
  public:
    StillGrabber(QObject* context, double seconds, std::function<void(QImage)> done)
        : context_(context),
          targetUs_(static_cast<qint64>(seconds * 1e6)),
          done_(std::move(done)),
          player_(new QMediaPlayer(this)),
          sink_(new QVideoSink(this)) {
        player_->setVideoSink(sink_);
        connect(sink_, &QVideoSink::videoFrameChanged, this, &StillGrabber::onFrame);
        connect(player_, &QMediaPlayer::errorOccurred, this, [this] { finish({}); });
        connect(player_, &QMediaPlayer::mediaStatusChanged, this,
                [this](QMediaPlayer::MediaStatus status) {
                    // Played from the start; the wait is only the asked time.
                    if (status == QMediaPlayer::LoadedMedia) {
                        player_->play();
                    } else if (status == QMediaPlayer::EndOfMedia ||
                               status == QMediaPlayer::InvalidMedia) {
                        finish({});
                    }
                });
        QTimer::singleShot(kStillTimeoutMs, this, [this] { finish({}); });
        const QString path = stepVideoFilePath();
        if (path.isEmpty()) {
            QTimer::singleShot(0, this, [this] { finish({}); });
            return;
        }
        player_->setSource(QUrl::fromLocalFile(path));
    }

  private:
    void onFrame(const QVideoFrame& frame) {
        if (!frame.isValid() || frame.startTime() < 0) return;
        // Only the asked frame is converted: mapping a frame to an image stops Qt's GStreamer
        // pipeline soon after ("Internal data stream error").
        const bool covers = frame.endTime() > targetUs_ || frame.startTime() >= targetUs_;
        if (covers) finish(frame.toImage());
    }

    void finish(const QImage& image) {
        if (finished_) return;
        finished_ = true;
        player_->stop();
        if (!image.isNull()) {
            stillCache().seconds = static_cast<double>(targetUs_) / 1e6;
            stillCache().image = image;
        }
        if (context_ && done_) done_(image);
        deleteLater();
    }

    QPointer<QObject> context_;
    qint64 targetUs_;
    std::function<void(QImage)> done_;
    QMediaPlayer* player_;  // child
    QVideoSink* sink_;      // child
    bool finished_ = false;
};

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
    const StillCache& cache = stillCache();
    if (cache.seconds == seconds && !cache.image.isNull()) {
        QPointer<QObject> alive(context);
        QImage image = cache.image;
        QTimer::singleShot(0, context, [alive, image, done = std::move(done)] {
            if (alive && done) done(image);
        });
        return;
    }
    new StillGrabber(context, seconds, std::move(done));
}
