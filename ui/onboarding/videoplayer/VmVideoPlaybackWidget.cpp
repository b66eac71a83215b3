// The video panel's player: a video widget driving its own media player.
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>

#include "onboarding/VmVideoPlayback.h"

namespace {

class VideoPlaybackWidget : public QVideoWidget, public VmVideoPlayback {
  public:
    VideoPlaybackWidget(QWidget* parent, const QString& path, std::function<void()> changed)
        : QVideoWidget(parent), player_(new QMediaPlayer(this)) {
        player_->setVideoOutput(this);
        // Connected to this widget, so nothing is called once its destruction has begun.
        if (changed) {
            connect(player_, &QMediaPlayer::durationChanged, this, [changed] { changed(); });
            connect(player_, &QMediaPlayer::positionChanged, this, [changed] { changed(); });
            connect(player_, &QMediaPlayer::playbackStateChanged, this, [changed] { changed(); });
        }
        player_->setLoops(1);
        if (!path.isEmpty()) player_->setSource(QUrl::fromLocalFile(path));
        player_->play();
        auto* stallCheck = new QTimer(this);
        connect(stallCheck, &QTimer::timeout, this, [this] { restartIfStandingStill(); });
        stallCheck->start(kStallCheckMs);
    }

    QWidget* videoWidget() override { return this; }
    void play() override { player_->play(); }
    void pause() override { player_->pause(); }
    void setPosition(qint64 milliseconds) override { player_->setPosition(milliseconds); }
    qint64 position() const override { return player_->position(); }
    qint64 duration() const override { return player_->duration(); }
    bool isPlaying() const override {
        return player_->playbackState() == QMediaPlayer::PlayingState;
    }
    bool isAtEnd() const override { return player_->mediaStatus() == QMediaPlayer::EndOfMedia; }
    int loops() const override { return player_->loops(); }

  private:
    static constexpr int kStallCheckMs = 2000;
    static constexpr int kMaxRestarts = 3;

    // On a busy machine GStreamer can give up starting the video surface ("main thread
    // blocked"), and the playback then stands still for good although it reports playing.
    // Such a playback is started again where it stood.
    void restartIfStandingStill() {
        const qint64 now = player_->position();
        const bool standingStill = player_->playbackState() == QMediaPlayer::PlayingState &&
                                   player_->mediaStatus() != QMediaPlayer::LoadingMedia &&
                                   now == lastPosition_;
        lastPosition_ = now;
        if (!standingStill || restarts_ >= kMaxRestarts) return;
        ++restarts_;
        lastPosition_ = -1;
        const QUrl source = player_->source();
        player_->stop();
        player_->setSource(QUrl());
        player_->setSource(source);
        player_->setPosition(now);
        player_->play();
    }

    QMediaPlayer* player_;  // child
    qint64 lastPosition_ = -1;
    int restarts_ = 0;
};

}  // namespace

extern "C" Q_DECL_EXPORT VmVideoPlayback* velmoraCreateVideoPlayback(
    QWidget* parent, const QString* path, const std::function<void()>* changed) {
    return new VideoPlaybackWidget(parent, path ? *path : QString(),
                                   changed ? *changed : std::function<void()>());
}
