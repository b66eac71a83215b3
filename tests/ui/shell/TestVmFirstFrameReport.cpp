// The first-frame report of the cold-start benchmark: one line after the first paint, a quit
// only when asked for, nothing at all when the variable is unset, and never a wait that runs the
// work queued behind the paint.
#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "kit/VmAfterFirstPaint.h"
#include "shell/VmFirstFrameReport.h"

namespace {

// Standard output goes to a pipe while it lives.
class CapturedStdout {
  public:
    CapturedStdout() {
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        if (::pipe2(pipe_, O_NONBLOCK | O_CLOEXEC) == 0) ::dup2(pipe_[1], STDOUT_FILENO);
    }
    ~CapturedStdout() {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        for (int fd : {saved_, pipe_[0], pipe_[1]})
            ::close(fd);
    }
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;

    // Everything written so far.
    const QByteArray& text() {
        char buf[256];
        for (ssize_t n; (n = ::read(pipe_[0], buf, sizeof buf)) > 0;)
            text_.append(buf, n);
        return text_;
    }

  private:
    int saved_ = -1;
    int pipe_[2] = {-1, -1};
    QByteArray text_;
};

// Runs the event loop with a shown window until the report quits it or `stopAfter` ends it with
// exit code 7; returns exec's code and what the window wrote.
std::pair<int, QByteArray> runWindow(const char* value, int stopAfterMs) {
    if (value)
        qputenv("VELMORA_REPORT_FIRST_FRAME", value);
    else
        qunsetenv("VELMORA_REPORT_FIRST_FRAME");
    CapturedStdout out;
    QWidget window;
    window.resize(200, 100);
    installFirstFrameReport(&window);
    window.show();
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    stop.start(stopAfterMs);
    const int code = QApplication::exec();
    qunsetenv("VELMORA_REPORT_FIRST_FRAME");
    return {code, out.text()};
}

}  // namespace

class TestVmFirstFrameReport : public QObject {
    Q_OBJECT
  private slots:
    void quitsAfterReportingTheFirstFrame() {
        // The timer only bounds the wait: a report that never comes ends with code 7.
        auto [code, text] = runWindow("quit", 10000);
        QCOMPARE(code, 0);
        QCOMPARE(text, QByteArray(kFirstFrameLine));
    }

    void keepsRunningWhenNotAskedToQuit() {
        auto [code, text] = runWindow("1", 1500);
        QCOMPARE(code, 7);
        QCOMPARE(text, QByteArray(kFirstFrameLine));
    }

    void reportsBeforeTheWorkQueuedBehindThePaint() {
        // The launch defers its remaining set-up to just after the first paint: that work shows
        // nothing in the frame, so waiting for the display server must not run it first.
        if (!qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            QSKIP("the direct wait is for X11; elsewhere the report falls back to a full sync");
        qputenv("VELMORA_REPORT_FIRST_FRAME", "1");
        CapturedStdout out;
        QWidget window;
        window.resize(200, 100);
        bool workRan = false;
        QByteArray writtenBeforeWork;
        runAfterFirstPaint(
            &window,
            [&] {
                writtenBeforeWork = out.text();
                workRan = true;
            },
            -1);
        installFirstFrameReport(&window);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(workRan, 10000);
        qunsetenv("VELMORA_REPORT_FIRST_FRAME");
        QCOMPARE(writtenBeforeWork, QByteArray(kFirstFrameLine));
    }

    void writesNothingWhenUnset() {
        auto [code, text] = runWindow(nullptr, 1500);
        QCOMPARE(code, 7);
        QCOMPARE(text, QByteArray());
    }
};

QTEST_MAIN(TestVmFirstFrameReport)
#include "TestVmFirstFrameReport.moc"
