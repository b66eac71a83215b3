#include "onboarding/VmPlayerView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QUrl>
#include <QVideoWidget>

#include "kit/VmColor.h"
#include "kit/VmFont.h"
#include "kit/VmLabels.h"
#include "kit/VmShared.h"
#include "kit/VmViewExtensions.h"
#include "onboarding/StepVideo.h"
#include "popups/PopView.h"

namespace {

constexpr int kControlsHeight = 36;

QString minutesAndSeconds(qint64 milliseconds) {
    const qint64 seconds = milliseconds / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The play/pause control: a white triangle or two bars.
class PlayPauseButton : public QAbstractButton {
  public:
    explicit PlayPauseButton(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    void setPlaying(bool playing) {
        playing_ = playing;
        update();
    }
    bool playing() const { return playing_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(underMouse() ? colorWithHexColorString("FFFFFF")
                                      : colorWithHexColorString("E6E6E6"));
        const QRectF box = QRectF(rect()).adjusted(9, 9, -9, -9);
        if (playing_) {
            const qreal bar = box.width() / 3;
            painter.drawRect(QRectF(box.left(), box.top(), bar, box.height()));
            painter.drawRect(QRectF(box.right() - bar, box.top(), bar, box.height()));
        } else {
            QPainterPath triangle;
            triangle.moveTo(box.left() + 1, box.top());
            triangle.lineTo(box.right(), box.center().y());
            triangle.lineTo(box.left() + 1, box.bottom());
            triangle.closeSubpath();
            painter.drawPath(triangle);
        }
    }

  private:
    bool playing_ = false;
};

}  // namespace

VmPlayerView::VmPlayerView(QWidget* parent)
    : QWidget(parent),
      player_(new QMediaPlayer(this)),
      playerView_(new QVideoWidget(this)),
      controls_(new QWidget(this)),
      playButton_(new PlayPauseButton(controls_)),
      positionSlider_(new QSlider(Qt::Horizontal, controls_)),
      timeLabel_(fieldWithValue(minutesAndSeconds(0), thinFontWithSize(12), defaultGrayColor(),
                                QColor(), Qt::AlignRight | Qt::AlignVCenter, controls_)) {
    setObjectName(QStringLiteral("VmPlayerView"));
    playerView_->setObjectName(QStringLiteral("playerView"));
    playButton_->setObjectName(QStringLiteral("playButton"));
    positionSlider_->setObjectName(QStringLiteral("positionSlider"));
    vm_setBackgroundColor(this, Qt::black);
    vm_setBackgroundColor(controls_, colorWithHexColorString("222026"));
    positionSlider_->setFocusPolicy(Qt::NoFocus);
    positionSlider_->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal{height:4px;background:#4D4D4D;border-radius:2px;}"
        "QSlider::sub-page:horizontal{background:#FBD858;border-radius:2px;}"
        "QSlider::handle:horizontal{width:12px;margin:-4px 0;border-radius:6px;"
        "background:#FFFFFF;}"));
    resize(kWidth, kHeight);

    player_->setVideoOutput(playerView_);
    connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        positionSlider_->setRange(0, static_cast<int>(duration));
        updateControls();
    });
    connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        if (!positionSlider_->isSliderDown()) positionSlider_->setValue(static_cast<int>(position));
        updateControls();
    });
    connect(player_, &QMediaPlayer::playbackStateChanged, this, &VmPlayerView::updateControls);
    connect(positionSlider_, &QSlider::sliderMoved, player_,
            [this](int position) { player_->setPosition(position); });
    connect(playButton_, &QAbstractButton::clicked, this, [this] {
        if (player_->playbackState() == QMediaPlayer::PlayingState) {
            player_->pause();
            return;
        }
        // Played to the end: start again from the beginning.
        if (player_->mediaStatus() == QMediaPlayer::EndOfMedia) player_->setPosition(0);
        player_->play();
    });

    // Plays once (no loop), from the start, at once.
    player_->setLoops(1);
    const QString path = stepVideoFilePath();
    if (!path.isEmpty()) player_->setSource(QUrl::fromLocalFile(path));
    player_->play();
    updateControls();
}

void VmPlayerView::updateControls() {
    static_cast<PlayPauseButton*>(playButton_)
        ->setPlaying(player_->playbackState() == QMediaPlayer::PlayingState);
    timeLabel_->setText(QStringLiteral("%1 / %2").arg(minutesAndSeconds(player_->position()),
                                                      minutesAndSeconds(player_->duration())));
}

void VmPlayerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    playerView_->setGeometry(0, 0, width(), height() - kControlsHeight);
    controls_->setGeometry(0, height() - kControlsHeight, width(), kControlsHeight);
    playButton_->setGeometry(6, 0, kControlsHeight, kControlsHeight);
    const int timeWidth = 90;
    timeLabel_->setGeometry(controls_->width() - 12 - timeWidth, 0, timeWidth, kControlsHeight);
    const int sliderLeft = 6 + kControlsHeight + 6;
    positionSlider_->setGeometry(sliderLeft, 0, timeLabel_->x() - 12 - sliderLeft, kControlsHeight);
}

PopView* showStepVideoPanel() {
    QWidget* host = mainContentView();
    if (!host) return nullptr;
    auto* popup = new PopView(new VmPlayerView);
    popup->setObjectName(QStringLiteral("videoPanel"));
    popup->showPopViewOn(host);
    return popup;
}
