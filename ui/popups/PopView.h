// The base of every modal panel: a layer over a parent view that dims it, swallows its
// clicks and shows one panel view (the animated view), fading it in and out. Several
// pop-ups may be stacked on one view. Main thread only.
#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

class PopView : public QWidget {
    Q_OBJECT
  public:
    explicit PopView(QWidget* subView = nullptr);
    ~PopView() override;

    // Adds a subview; the last one added becomes the animated (panel) view.
    void addSubview(QWidget* view);
    QWidget* animatedView() const { return animatedView_; }

    // Attaches to the parent (on top of its other subviews), covers it and fades the panel in.
    // Showing again while closing cancels the pending removal.
    void showPopViewOn(QWidget* parent);
    // Fades the panel out, then detaches (unless shown again meanwhile).
    void removeSelf();

    int removeLock() const { return removeLock_; }
    QRect subViewFrame() const { return subViewFrame_; }
    bool animatedEnable() const { return animatedEnable_; }
    void setAnimatedEnable(bool enabled) { animatedEnable_ = enabled; }
    bool autoRemoveEnable() const { return autoRemoveEnable_; }
    void setAutoRemoveEnable(bool enabled) { autoRemoveEnable_ = enabled; }
    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    QColor dimmingColor() const { return dimmingColor_; }
    void setDimmingColor(const QColor& color);
    // When set, the pop-up takes the keyboard while it is shown, Escape closes it and the view
    // that had the keyboard gets it back when it closes.
    bool closesOnEscape() const { return closesOnEscape_; }
    void setClosesOnEscape(bool closes);
    // Detached pop-ups are deleted unless told to stay (the shared busy overlay stays).
    void setDeletesWhenRemoved(bool deletes) { deletesWhenRemoved_ = deletes; }

    // The panel's current opacity, 1 when no fade is running.
    qreal panelOpacity() const;

  signals:
    // The panel is fully shown: its fade-in has ended (at once when shown without one).
    void appeared();
    // After the pop-up has left its parent.
    void removed();

  protected:
    // Places the animated view; the default centres it at its own size.
    virtual void layoutAnimatedView();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fade(qreal from, qreal to, std::function<void()> finished);
    void stopFade();
    void detach();
    void takeKeyboard(QWidget* focusedBefore);
    void announce();
    void giveKeyboardBack();

    int removeLock_ = 0;
    QRect subViewFrame_;
    bool animatedEnable_ = true;
    bool autoRemoveEnable_ = true;
    double duration_ = 0.3;
    QColor dimmingColor_ = QColor(0, 0, 0, qRound(0.7 * 255));
    bool deletesWhenRemoved_ = true;
    bool closesOnEscape_ = false;
    QPointer<QWidget> keyboardBefore_;             // had the keyboard before the pop-up took it
    QPointer<QWidget> animatedView_;               // child
    QPointer<QWidget> watchedParent_;              // the view the pop-up covers
    QPointer<QGraphicsOpacityEffect> fadeEffect_;  // on animatedView_ while a fade runs
    QPointer<QPropertyAnimation> fadeAnimation_;   // child while a fade runs
};

// A pop-up whose panel stays where it is placed (top-left origin), used by the drop-down list.
class VmFlipPopView : public PopView {
    Q_OBJECT
  public:
    using PopView::PopView;

  protected:
    void layoutAnimatedView() override {}
};
