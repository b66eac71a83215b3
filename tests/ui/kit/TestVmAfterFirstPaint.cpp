// Work left until a window's first frame: after that paint, exactly once, and still done for
// a window that never paints when a fallback is given; never for one destroyed first.
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include "kit/VmAfterFirstPaint.h"

namespace {

// Paints are counted up to the moment the work runs.
class CountingWindow : public QWidget {
  public:
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

}  // namespace

class TestVmAfterFirstPaint : public QObject {
    Q_OBJECT
  private slots:
    void runsOnceAfterTheFirstPaint() {
        CountingWindow window;
        window.resize(200, 100);
        int runs = 0;
        int paintsSeenByWork = -1;
        runAfterFirstPaint(
            &window,
            [&] {
                ++runs;
                paintsSeenByWork = window.paints;
            },
            300);
        window.show();
        QTRY_COMPARE(runs, 1);
        QCOMPARE(paintsSeenByWork, 1);
        // Neither the fallback nor later paints run it again.
        window.update();
        QTest::qWait(500);
        QCOMPARE(runs, 1);
    }

    void windowThatNeverPaintsGetsItAfterTheFallback() {
        CountingWindow window;
        int runs = 0;
        int paintOnlyRuns = 0;
        runAfterFirstPaint(
            &window, [&] { ++runs; }, 100);
        runAfterFirstPaint(
            &window, [&] { ++paintOnlyRuns; }, -1);
        QTest::qWait(50);
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
        QCOMPARE(window.paints, 0);
        // Without a fallback only a paint runs it.
        QTest::qWait(200);
        QCOMPARE(paintOnlyRuns, 0);
    }

    void destroyedWindowNeverRunsIt() {
        int runs = 0;
        {
            CountingWindow window;
            runAfterFirstPaint(
                &window, [&] { ++runs; }, 50);
        }
        QTest::qWait(200);
        QCOMPARE(runs, 0);
    }
};

QTEST_MAIN(TestVmAfterFirstPaint)
#include "TestVmAfterFirstPaint.moc"
