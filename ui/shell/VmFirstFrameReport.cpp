#include "shell/VmFirstFrameReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <cstdio>

namespace {

class FirstFrameReport : public QObject {
  public:
    FirstFrameReport(QWidget* window, bool quit) : QObject(window), quit_(quit) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: runs after this paint has been drawn and flushed to the window system.
            QMetaObject::invokeMethod(this, &FirstFrameReport::report, Qt::QueuedConnection);
        }
        return false;
    }

  private:
    void report() {
        // The display server has then taken every request of the frame.
        QGuiApplication::sync();
        std::fputs(kFirstFrameLine, stdout);
        std::fflush(stdout);
        if (quit_) QCoreApplication::quit();
        deleteLater();
    }

    bool quit_;
};

}  // namespace

void installFirstFrameReport(QWidget* window) {
    if (!qEnvironmentVariableIsSet("VELMORA_REPORT_FIRST_FRAME")) return;
    const bool quit = qgetenv("VELMORA_REPORT_FIRST_FRAME") == "quit";
    window->installEventFilter(new FirstFrameReport(window, quit));
}
