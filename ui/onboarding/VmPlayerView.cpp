/*
 * Plays the step video above a strip with a play button, a position slider and the running time,
 * and opens it in a popup. Commands go one way: button, slider and keys act on player_. Changes
 * come back through the callback given to createVideoPlayback, where updateControls sets the strip
 * from the player's state. player_ can be null, so the code tests it before use, and
 * showStepVideoPanel opens no panel without it.
 */
#include "onboarding/VmPlayerView.h"

#include <algorithm>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>

#include "kit/VmColor.h"
#include "kit/VmFont.h"
#include "kit/VmKeyboardAccess.h"
#include "kit/VmLabels.h"
#include "kit/VmShared.h"
#include "kit/VmViewExtensions.h"
#include "onboarding/StepVideo.h"
#include "onboarding/VmVideoModule.h"
#include "onboarding/VmVideoPlayback.h"
#include "popups/PopView.h"

namespace {

constexpr int kControlsHeight = 36;
// How far the arrow keys and Page Up/Down move the position slider.
constexpr qint64 kSmallSeekMs = 5000;
constexpr qint64 kLargeSeekMs = 30000;

QString minutesAndSeconds(qint64 milliseconds) {
    // Part seconds are dropped and minutes are not split into hours: 75400 ms gives 1:15 and
    // 3725000 ms gives 62:05.
    const qint64 seconds = milliseconds / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The play/pause control: a white triangle or two bars.
class PlayPauseButton : public QAbstractButton {
  public:
    explicit PlayPauseButton(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        vm_makeKeyboardControl(this, QStringLiteral("Play"), QAccessible::Button);
    }
    void setPlaying(bool playing) {
        // updateControls calls this on each change it hears of, so an unchanged state ends here
        // without a new name or a repaint.
        if (playing == playing_) return;
        playing_ = playing;
        // Named by what a press does next.
        setAccessibleName(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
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
        // In the 36 by 36 button this leaves a box of 18 by 18; the two bars are then 6 wide with
        // a gap of 6 between them.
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
      controls_(new QWidget(this)),
      playButton_(new PlayPauseButton(controls_)),
      positionSlider_(new QSlider(Qt::Horizontal, controls_)),
      timeLabel_(fieldWithValue(minutesAndSeconds(0), thinFontWithSize(12), defaultGrayColor(),
                                QColor(), Qt::AlignRight | Qt::AlignVCenter, controls_)) {
    setObjectName(QStringLiteral("VmPlayerView"));
    playButton_->setObjectName(QStringLiteral("playButton"));
    positionSlider_->setObjectName(QStringLiteral("positionSlider"));
    timeLabel_->setObjectName(QStringLiteral("timeLabel"));
    vm_setBackgroundColor(this, Qt::black);
    vm_setBackgroundColor(controls_, colorWithHexColorString("222026"));
    // The keyboard seeks with the arrows, Page Up/Down, Home and End; a click does not focus it.
    positionSlider_->setFocusPolicy(Qt::TabFocus);
    positionSlider_->setAccessibleName(QStringLiteral("Playback position"));
    // Lets eventFilter see the slider's keys before the slider does.
    positionSlider_->installEventFilter(this);
    positionSlider_->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal{height:4px;background:#4D4D4D;border-radius:2px;}"
        "QSlider::sub-page:horizontal{background:#FBD858;border-radius:2px;}"
        "QSlider::handle:horizontal{width:12px;margin:-4px 0;border-radius:6px;"
        "background:#FFFFFF;}"));
    // Made once the controls its changes update exist.
    player_ = createVideoPlayback(this, stepVideoFilePath(), [this] { updateControls(); });
    if (player_) player_->videoWidget()->setObjectName(QStringLiteral("playerView"));
    resize(kWidth, kHeight);

    // sliderMoved comes from a drag by the user and not from setValue, so the handle following the
    // playback in updateControls does not seek the video again.
    connect(positionSlider_, &QSlider::sliderMoved, this, [this](int position) {
        if (player_) player_->setPosition(position);
    });
    connect(playButton_, &QAbstractButton::clicked, this, &VmPlayerView::togglePlaying);
    updateControls();
}

VmPlayerView::~VmPlayerView() {
    // Goes before the controls its changes update.
    if (player_) delete player_->videoWidget();
}

// Leaves the button alone: its picture and name follow in updateControls once the player reports
// the change.
void VmPlayerView::togglePlaying() {
    if (!player_) return;
    if (player_->isPlaying()) {
        player_->pause();
        return;
    }
    // Played to the end: start again from the beginning.
    if (player_->isAtEnd()) player_->setPosition(0);
    player_->play();
}

// Seeks for a navigation key and returns true when it did. Without a player, or for another key,
// it returns false and the caller lets the key take its normal way.
bool VmPlayerView::seekKey(int key) {
    if (!player_) return false;
    const qint64 duration = player_->duration();
    const qint64 position = player_->position();
    qint64 target = 0;
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            target = position - kSmallSeekMs;
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
            target = position + kSmallSeekMs;
            break;
        case Qt::Key_PageDown:
            target = position - kLargeSeekMs;
            break;
        case Qt::Key_PageUp:
            target = position + kLargeSeekMs;
            break;
        case Qt::Key_Home:
            target = 0;
            break;
        case Qt::Key_End:
            target = duration;
            break;
        default:
            return false;
    }
    // Keeps the target inside the video. At 3000 ms, Left aims at -2000 and lands on 0; at 40000
    // of 60000 ms, Page Up aims at 70000 and lands on 60000. With a duration of 0 the target is 0.
    player_->setPosition(std::clamp<qint64>(target, 0, duration));
    return true;
}

bool VmPlayerView::isPlayKey(const QKeyEvent* event) {
    const int key = event->key();
    // Keypad keys carry KeypadModifier, so it does not count; with Shift, Ctrl or Alt held the key
    // is not a play key.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    return plain && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter);
}

// Serves two watched objects: the slider, registered in the constructor, and the popup, registered
// in showStepVideoPanel. Returning true ends the key press there, so it is not handled a second
// time.
bool VmPlayerView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The slider's own keys would move only the slider, not the video.
    if (watched == positionSlider_ && !(key->modifiers() & ~Qt::KeypadModifier) &&
        seekKey(key->key()))
        return true;
    // The panel itself holds the keyboard when it was opened by a click.
    if (watched == parentWidget() && isPlayKey(key)) {
        togglePlaying();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void VmPlayerView::keyPressEvent(QKeyEvent* event) {
    // Space or Enter on the slider (which passes them on) plays or pauses.
    if (isPlayKey(event)) {
        togglePlaying();
        return;
    }
    QWidget::keyPressEvent(event);
}

QWidget* VmPlayerView::playerView() const {
    // Null when there is no playback, so callers must test it.
    return player_ ? player_->videoWidget() : nullptr;
}

void VmPlayerView::updateControls() {
    const qint64 duration = player_ ? player_->duration() : 0;
    const qint64 position = player_ ? player_->position() : 0;
    // The range comes before the value because the slider clamps its value to the range: while
    // that is still 0 to 0, a position of 5000 would become 0.
    positionSlider_->setRange(0, static_cast<int>(duration));
    // During a drag the handle stays with the user instead of jumping back to the playing
    // position.
    if (!positionSlider_->isSliderDown()) positionSlider_->setValue(static_cast<int>(position));
    // The cast holds because the constructor puts a PlayPauseButton here; keep the two in step.
    static_cast<PlayPauseButton*>(playButton_)->setPlaying(player_ && player_->isPlaying());
    const QString time =
        QStringLiteral("%1 / %2").arg(minutesAndSeconds(position), minutesAndSeconds(duration));
    // Positions within the same second give the same text, so the label and the slider's spoken
    // description are set only when the shown time differs. Anything that must follow each change
    // belongs above this line.
    if (timeLabel_->text() == time) return;
    timeLabel_->setText(time);
    positionSlider_->setAccessibleDescription(time);
}

void VmPlayerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The video gets all the height above the 36 points of the strip.
    if (player_) player_->videoWidget()->setGeometry(0, 0, width(), height() - kControlsHeight);
    controls_->setGeometry(0, height() - kControlsHeight, width(), kControlsHeight);
    playButton_->setGeometry(6, 0, kControlsHeight, kControlsHeight);
    const int timeWidth = 90;
    timeLabel_->setGeometry(controls_->width() - 12 - timeWidth, 0, timeWidth, kControlsHeight);
    // The slider fills what is left between button and time, 12 short of the label. At width 480
    // the label starts at 480 - 12 - 90 = 378 and the slider at 48, so the slider is 378 - 12 - 48
    // = 318 wide.
    const int sliderLeft = 6 + kControlsHeight + 6;
    positionSlider_->setGeometry(sliderLeft, 0, timeLabel_->x() - 12 - sliderLeft, kControlsHeight);
}

PopView* showStepVideoPanel() {
    QWidget* host = mainContentView();
    if (!host) return nullptr;
    auto* player = new VmPlayerView;
    // Whether there is a playback is known only after construction. The player has no parent yet,
    // so it must be deleted here.
    if (!player->player()) {
        delete player;
        return nullptr;
    }
    auto* popup = new PopView(player);
    popup->setObjectName(QStringLiteral("videoPanel"));
    // eventFilter accepts play keys from the popup only while the popup is the player's direct
    // parent widget.
    popup->installEventFilter(player);
    // Screen readers hear the video's title as the panel appears, not its running time: a
    // panel without shown texts is announced by its name. Nothing is drawn in between.
    popup->setAccessibleName(QStringLiteral("How to use SSH on Linux?"));
    // Looked up by the object name the constructor sets, so the two strings must stay the same.
    QWidget* time = player->findChild<QLabel*>(QStringLiteral("timeLabel"));
    time->hide();
    popup->showPopViewOn(host);
    time->show();
    return popup;
}
