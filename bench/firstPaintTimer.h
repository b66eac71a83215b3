// The time from an action (a click, a key) to the end of the first paint of a widget of the class
// it opens, or of anything inside one: the frame the user first sees it in. Main thread only.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <functional>

class FirstPaintTimer : public QObject {
  public:
    // Milliseconds, or -1 when nothing of that class painted within 10 s.
    double Measure(const char* className, const std::function<void()>& action) {
        className_ = className;
        painted_ = false;
        qApp->installEventFilter(this);
        clock_.start();
        action();
        (void)QTest::qWaitFor([this] { return painted_; }, 10000);
        qApp->removeEventFilter(this);
        return painted_ ? milliseconds_ : -1;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_ && IsOrIsInside(watched)) {
            // Measured once the paint this event starts has run and been flushed.
            QTimer::singleShot(0, this, [this] {
                if (painted_) return;
                milliseconds_ = double(clock_.nsecsElapsed()) / 1e6;
                painted_ = true;
            });
        }
        return false;
    }

  private:
    // A screen whose children cover it is painted only through them.
    bool IsOrIsInside(QObject* widget) const {
        for (; widget; widget = widget->parent()) {
            if (widget->inherits(className_)) return true;
        }
        return false;
    }

    const char* className_ = "";
    QElapsedTimer clock_;
    bool painted_ = false;
    double milliseconds_ = -1;
};
