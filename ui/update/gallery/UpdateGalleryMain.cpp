// Renders the update window in each of its looks to PNG files:
//   velmora-update-gallery [output folder]   (default: the build's gallery/ folder)
// With VELMORA_GALLERY_AUDIT_ACCESSIBLE set it also checks each look's accessible tree.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cstdio>

#include "bridge/VelmoraBridge.h"
#include "gallery/GalleryAudit.h"
#include "gallery/GalleryWait.h"
#include "kit/VmKeyboardAccess.h"
#include "popups/PopView.h"
#include "update/UpdateDownload.h"
#include "update/VmUpdateManager.h"
#include "update/VmUpdateViewController.h"
#include "update/VmUpdateWindow.h"
#include "update/VmUpdateWindowController.h"

namespace {

bool save(QWidget* window, const QDir& folder, const QString& name) {
    settle(1500);
    auditAccessibleTree("velmora-update-gallery", window, name);
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "velmora-update-gallery: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

vmBridge::ReleseInfo fixtureRelease(const QString& zipUrl) {
    vmBridge::ReleseInfo info;
    info.NeedUpdate = true;
    info.ZipDownloadUrl = zipUrl.toStdString();
    info.CurrentVersion = "1.3";
    info.CurrentReleaseDate = "2020-03-14";
    info.CurrentCid = "7af897f4";
    info.LatestVersion = "1.4";
    info.LatestReleaseDate = "2020-05-01";
    info.LatestCid = "b41c09d2";
    info.ReleaseNote =
        "<h3>What's new</h3><ul><li>Resetting a node's key is faster.</li>"
        "<li>The node list remembers its scroll position.</li>"
        "<li>Fixes a crash when a server answered with an empty key.</li></ul>";
    return info;
}

}  // namespace

int main(int argc, char** argv) {
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The gallery's settings live in a store of their own.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora Node Manager"));
    QApplication::setApplicationVersion(QStringLiteral("1.3"));
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora-node-manager"));
    vmBridge::CreatDb();
    // As in the program: names, roles and keys of the kit's controls.
    installKeyboardAccess();

    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1])
                               : QStringLiteral(VELMORA_GALLERY_DIR));
    if (!QDir().mkpath(folder.path())) return 1;

    // A loopback server that never answers keeps the download running for the picture.
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost);
    const QString zipUrl =
        QStringLiteral("https://127.0.0.1:%1/velmora-1.4.zip").arg(silent.serverPort());

    VmUpdateManager manager;
    VmUpdateViewController* vc = manager.windowVc()->updateVc();
    VmUpdateWindow* window = manager.windowVc()->window();
    manager.windowVc()->setDownloadLink(fixtureRelease(zipUrl));
    manager.showUpdate();
    // The notes' view is made after the window's first frame.
    waitForSignal(vc, SIGNAL(notesViewReady()), 30000);
    int failures = 0;
    failures += !save(window, folder, QStringLiteral("update-window"));

    vc->updateActions();
    vc->downLoadProgress(0.42);
    failures += !save(window, folder, QStringLiteral("update-window-downloading"));

    vc->download()->stopDownload();
    vc->installFinished(false);
    failures += !save(window, folder, QStringLiteral("update-window-failed"));
    if (auto* panel = vc->view()->findChild<PopView*>()) {
        panel->setAnimatedEnable(false);
        panel->removeSelf();
    }

    vc->checkClick();  // the box on
    vc->installFinished(true);
    failures += !save(window, folder, QStringLiteral("update-window-done"));
    vc->checkClick();
    return failures ? 1 : galleryExitStatus();
}
