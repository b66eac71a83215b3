// One running copy: a later launch reaches the running one, which brings its window back.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

#include "shell/VmSingleInstance.h"

class TestVmSingleInstance : public QObject {
    Q_OBJECT
  private slots:
    void laterLaunchAsksTheRunningCopyToShowItself() {
        QTemporaryDir folder;
        const QString path = folder.filePath("app.sock");
        VmSingleInstance running(path);
        QVERIFY(running.listen());
        QSignalSpy asked(&running, &VmSingleInstance::activationRequested);

        // The later copy blocks on its socket, so it runs beside the event loop.
        std::atomic<int> answer{-1};
        std::thread later([&] {
            VmSingleInstance second(path);
            answer = second.activateRunningInstance() ? 1 : 0;
        });
        QTRY_VERIFY_WITH_TIMEOUT(answer.load() != -1, 10000);
        later.join();
        QCOMPARE(answer.load(), 1);
        QCOMPARE(asked.count(), 1);
        // The launch's X server time travels with the request.
        QVERIFY(asked.first().first().toUInt() != 0);
    }

    void firstLaunchFindsNoneAndTakesOverAStaleSocket() {
        QTemporaryDir folder;
        const QString path = folder.filePath("app.sock");
        VmSingleInstance first(path);
        QVERIFY(!first.activateRunningInstance());
        {
            // A socket file left behind by a copy that crashed.
            VmSingleInstance crashed(path);
            QVERIFY(crashed.listen());
        }
        QFile stale(path);
        if (!stale.exists()) QVERIFY(stale.open(QIODevice::WriteOnly));
        QVERIFY(!first.activateRunningInstance());
        QVERIFY(first.listen());
    }

    void socketIsOnlyForTheUser() {
        QTemporaryDir folder;
        const QString path = folder.filePath("app.sock");
        VmSingleInstance running(path);
        QVERIFY(running.listen());
        const QFile::Permissions others =
            QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup;
        QCOMPARE(QFile::permissions(path) & others, QFile::Permissions());
    }
};

QTEST_MAIN(TestVmSingleInstance)
#include "TestVmSingleInstance.moc"
