// One running copy: a later launch reaches the running one, which brings its window back; any
// other caller of the socket is answered nothing and dropped.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cstring>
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

    void callersThatAskNothingValidAreDroppedUnanswered() {
        QTemporaryDir folder;
        const QString path = folder.filePath("app.sock");
        VmSingleInstance running(path);
        QVERIFY(running.listen());
        QSignalSpy asked(&running, &VmSingleInstance::activationRequested);
        struct Case {
            const char* name;
            QByteArray sent;
        } cases[] = {
            {"another request", "hello\n"},
            {"a request that never ends", QByteArray(300, 's')},
            {"silence", ""},
        };
        for (const Case& c : cases) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(path);
            std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
            QVERIFY2(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0,
                     c.name);
            QVERIFY2(::send(fd, c.sent.constData(), size_t(c.sent.size()), MSG_NOSIGNAL) ==
                         ssize_t(c.sent.size()),
                     c.name);
            // The running copy closes the connection (recv gives 0) without writing a byte.
            char answer[8];
            ssize_t got = -1;
            QTRY_VERIFY2_WITH_TIMEOUT((got = ::recv(fd, answer, sizeof answer, 0)) >= 0, c.name,
                                      5000);
            QVERIFY2(got == 0, c.name);
            ::close(fd);
        }
        QCOMPARE(asked.count(), 0);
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
