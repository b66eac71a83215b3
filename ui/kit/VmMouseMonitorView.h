// Reports mouse activity over a view: presses and releases anywhere on it (also on its
// subviews), moves, and entering and leaving. It never takes a click itself.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>

class VmMouseMonitorView : public QWidget {
    Q_OBJECT
  public:
    // Monitor type bits.
    static constexpr int kEnterExit = 1;
    static constexpr int kMove = 2;
    // Event type numbers handed to vmMouseEventBlock.
    static constexpr int kMouseDown = 0;
    static constexpr int kMouseUp = 1;
    static constexpr int kMouseMoved = 2;
    static constexpr int kMouseEntered = 3;
    static constexpr int kMouseExited = 4;

    explicit VmMouseMonitorView(int monitorType, QWidget* parent = nullptr);
    ~VmMouseMonitorView() override;

    // Watches another view (and its subviews) instead of this one; this view then lets every
    // mouse event through to what lies beneath it.
    void setWatchedView(QWidget* view);
    int trackingOpt() const { return trackingOpt_; }

    std::function<void(int)> vmMouseEventBlock;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void report(int type);
    bool isInWatchedTree(QObject* object) const;

    int trackingOpt_;
    QPointer<QWidget> watched_;
    // One press reaches every view up the parent chain; it is reported once.
    struct LastPress {
        int type = -1;
        quint64 timestamp = 0;
        QPointF globalPosition;
    } last_;
};
