// One still frame of a video, taken by playing it silently into a video sink.
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include "onboarding/VmVideoPlayback.h"

namespace {

// A video that never reaches the asked time still ends the wait.
constexpr int kStillTimeoutMs = 20000;

// Plays the video until the frame at the asked time arrives, then hands it over and deletes
// itself.
class StillGrabber : public QObject {
  public:
    StillGrabber(const QString& path, double seconds, std::function<void(QImage)> done)
        : targetUs_(static_cast<qint64>(seconds * 1e6)),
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
        if (done_) done_(image);
        deleteLater();
    }

    qint64 targetUs_;
    std::function<void(QImage)> done_;
    QMediaPlayer* player_;  // child
    QVideoSink* sink_;      // child
    bool finished_ = false;
};

}  // namespace

extern "C" Q_DECL_EXPORT void velmoraGrabVideoStill(const QString* path, double seconds,
                                                    const std::function<void(QImage)>* done) {
    new StillGrabber(path ? *path : QString(), seconds,
                     done ? *done : std::function<void(QImage)>());
}
