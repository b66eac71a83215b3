// Long work cut into steps: each step in its own turn of the event loop, with what was queued
// meanwhile served between them, and nothing left once its context is gone.
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include "kit/VmRunInTurns.h"

class TestVmRunInTurns : public QObject {
    Q_OBJECT
  private slots:
    void queuedWorkRunsBetweenTheSteps() {
        QObject context;
        QStringList seen;
        runInTurns(&context, {[&] {
                                  seen.append("step 1");
                                  QTimer::singleShot(0, [&] { seen.append("queued by step 1"); });
                              },
                              [&] { seen.append("step 2"); }, [&] { seen.append("step 3"); }});
        QVERIFY(seen.isEmpty());
        QTRY_COMPARE(seen.size(), 4);
        QCOMPARE(seen, (QStringList{"step 1", "queued by step 1", "step 2", "step 3"}));
    }

    void stepsStopWithTheirContext() {
        auto* context = new QObject;
        int runs = 0;
        runInTurns(context, {[&] {
                                 ++runs;
                                 context->deleteLater();
                             },
                             [&] { ++runs; }, [&] { ++runs; }});
        QTest::qWait(200);
        QCOMPARE(runs, 1);
    }
};

QTEST_MAIN(TestVmRunInTurns)
#include "TestVmRunInTurns.moc"
