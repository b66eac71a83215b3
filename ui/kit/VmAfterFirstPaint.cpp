/*
 * A helper object owned by the widget waits for its first paint and, if asked, a timer; whichever
 * reaches run() first does the work, and the helper deletes itself.
 */
#include "kit/VmAfterFirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class AfterFirstPaint : public QObject {
  public:
    AfterFirstPaint(QWidget* widget, std::function<void()> work, int fallbackMs)
        : QObject(widget), work_(std::move(work)) {
        widget->installEventFilter(this);
        if (fallbackMs >= 0) QTimer::singleShot(fallbackMs, this, &AfterFirstPaint::run);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: the paint is drawn and flushed before this runs.
            QMetaObject::invokeMethod(this, &AfterFirstPaint::run, Qt::QueuedConnection);
        }
        return false;
    }

  private:
    void run() {
        // Paint and timer can both get here before the deferred deletion; an emptied work_ stops
        // the second.
        if (!work_) return;
        parent()->removeEventFilter(this);
        // Moved to a local, so work() may destroy the widget, and this object with it.
        std::function<void()> work = std::move(work_);
        work_ = nullptr;
        deleteLater();
        work();
    }

    std::function<void()> work_;
};

}  // namespace

void runAfterFirstPaint(QWidget* widget, std::function<void()> work, int fallbackMs) {
    new AfterFirstPaint(widget, std::move(work), fallbackMs);
}
