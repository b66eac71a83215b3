// The loadable modules (web views, the video, the update download) are found where a system install
// puts them: lib/velmora/ beside the program's bin/. The build folder stays a fallback, so the test
// reads which copy got mapped.
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "onboarding/VmVideoModule.h"
#include "popups/VmWebViewLoader.h"
#include "update/UpdateTransfer.h"
#include "update/VmReleaseNotesLoader.h"

namespace {

const char kLoadModules[] = "--load-modules";

// The files of this process's mappings whose name ends in one of the module names.
QStringList mappedModules() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return {};
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        if (line.contains('/') && !found.contains(path) &&
            (path.endsWith(QLatin1String("/libvelmoraWebView.so")) ||
             path.endsWith(QLatin1String("/libvelmoraReleaseNotesView.so")) ||
             path.endsWith(QLatin1String("/libvelmoraVideoPlayer.so")) ||
             path.endsWith(QLatin1String("/libvelmoraUpdateTransfer.so"))))
            found << path;
    }
    found.sort();
    return found;
}

// Child mode: make both views, a video player and an update transfer, then print the module files
// that were loaded.
int loadModulesAndReport() {
    if (!createWebView(QUrl(QStringLiteral("about:blank")), nullptr)) return 2;
    if (!createReleaseNotesView(nullptr)) return 3;
    QWidget videoParent;
    if (!createVideoPlayback(&videoParent, QString(), {})) return 4;
    if (!createUpdateTransfer()) return 5;
    for (const QString& path : mappedModules())
        std::printf("%s\n", qPrintable(path));
    return 0;
}

bool copyInto(const QString& file, const QString& folder) {
    return QDir().mkpath(folder) &&
           QFile::copy(file, folder + QLatin1Char('/') + QFileInfo(file).fileName());
}

}  // namespace

class TestInstalledModules : public QObject {
    Q_OBJECT
  private slots:
    void loadsModulesFromLibVelmoraBesideBin() {
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        const QString root = QFileInfo(prefix.path()).canonicalFilePath();
        const QString program = root + QStringLiteral("/bin/TestInstalledModules");
        QVERIFY(QDir().mkpath(root + QStringLiteral("/bin")));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
        QVERIFY(copyInto(QStringLiteral(VELMORA_WEBVIEW_MODULE_FILE), root + "/lib/velmora"));
        QVERIFY(copyInto(QStringLiteral(VELMORA_RELEASE_NOTES_MODULE_FILE), root + "/lib/velmora"));
        QVERIFY(copyInto(QStringLiteral(VELMORA_VIDEO_MODULE_FILE), root + "/lib/velmora"));
        QVERIFY(
            copyInto(QStringLiteral(VELMORA_UPDATE_TRANSFER_MODULE_FILE), root + "/lib/velmora"));

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, {QString::fromLatin1(kLoadModules)});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(
            QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
            QStringList({root + "/lib/velmora/libvelmoraReleaseNotesView.so",
                         root + "/lib/velmora/libvelmoraUpdateTransfer.so",
                         root + "/lib/velmora/libvelmoraVideoPlayer.so",
                         root + "/lib/velmora/libvelmoraWebView.so"}));
    }
};

int main(int argc, char** argv) {
    // Its sandbox refuses to run as root.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The release notes' module asks for it, as the update window's own tests set it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], kLoadModules) == 0) return loadModulesAndReport();
    TestInstalledModules test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestInstalledModules.moc"
