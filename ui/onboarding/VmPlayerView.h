// The video panel's content: the how-to video with inline controls (play/pause, position),
// playing once from the start as soon as it is made. From the keyboard: Tab to the play button
// and the position slider, Space or Enter plays or pauses, the arrows, Page Up/Down, Home and
// End seek. The video itself comes from the video
// module (onboarding/VmVideoModule.h).
#pragma once

#include <QWidget>

class QAbstractButton;
class QKeyEvent;
class QLabel;
class QSlider;
class PopView;
class VmVideoPlayback;

class VmPlayerView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 595;
    static constexpr int kHeight = 485;

    explicit VmPlayerView(QWidget* parent = nullptr);
    ~VmPlayerView() override;

    // Both null when the video module cannot be loaded.
    QWidget* playerView() const;
    VmVideoPlayback* player() const { return player_; }
    QAbstractButton* playButton() const { return playButton_; }
    QSlider* positionSlider() const { return positionSlider_; }

    // Pauses a playing video, else plays it (from the start once it has ended).
    void togglePlaying();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Seeks on the slider's keys; plays or pauses on Space or Enter given to the panel.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void updateControls();
    // Moves the video for a seeking key; false for any other key.
    bool seekKey(int key);
    static bool isPlayKey(const QKeyEvent* event);

    QWidget* controls_;                  // child, the inline control bar
    QAbstractButton* playButton_;        // child of controls_
    QSlider* positionSlider_;            // child of controls_
    QLabel* timeLabel_;                  // child of controls_
    VmVideoPlayback* player_ = nullptr;  // its video widget is a child
};

// Wraps a new player in a pop-up panel (dimmed, fading, closed by a click outside) centred at
// 595 × 485 and shows it on the main content view; null, and no panel, when the video module
// cannot be loaded.
PopView* showStepVideoPanel();
