// Quitting while a call waits on a server that never answers: the program's process ends at
// once rather than when the call's time limit runs out (60 s for the update check).
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

class TestVmQuitWhileWaiting : public QObject {
    Q_OBJECT
  private slots:
    void quitEndsTheProcessWhileTheUpdateCheckWaitsOnASilentServer() {
        // Takes the connection and never answers, not even the TLS greeting.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));

        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString runtime = home.filePath("runtime");
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime);
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            environment.insert(name, home.filePath(name));
        environment.insert("VELMORA_TARGET_DOMAIN",
                           QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
        environment.remove("VELMORA_TEST_CALL_TIMEOUT_MS");

        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VELMORA_PROGRAM), {});
        QVERIFY(program.waitForStarted(10000));
        // The launch's update check is now waiting on the silent server.
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 20000);

        QElapsedTimer quitting;
        quitting.start();
        QVERIFY(::kill(pid_t(program.processId()), SIGTERM) == 0);
        const bool ended = program.waitForFinished(10000);
        if (!ended) {
            program.kill();
            program.waitForFinished(5000);
        }
        QVERIFY2(ended, "the process waited for the call's time limit");
        qInfo("the process ended %lld ms after the quit", quitting.elapsed());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_MAIN(TestVmQuitWhileWaiting)
#include "TestVmQuitWhileWaiting.moc"
