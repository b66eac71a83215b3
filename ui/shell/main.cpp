// Velmora Node Manager: the desktop program.
#include <QApplication>
#include <QThreadPool>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "menu/VmMenuView.h"
#include "menu/VmNodeHealth.h"
#include "shell/AppDelegate.h"
#include "shell/VmAppMenu.h"
#include "shell/VmApplication.h"
#include "shell/VmCoreWiring.h"
#include "shell/VmDesktopNotice.h"
#include "shell/VmDiskAlert.h"
#include "shell/VmFontConfigWarmUp.h"
#include "shell/VmQuitSignals.h"
#include "shell/VmSingleInstance.h"
#include "shell/VmStoreOpening.h"
#include "update/VmUpdateManager.h"
#include "velmora_settings.h"

namespace {
constexpr int kQuitGraceMs = 500;
}

int main(int argc, char** argv) {
    // Answered before any window-system set-up, so that it works without a display. The same
    // text as the menu's version label: version and commit id joined by "_".
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("velmora-node-manager %s_%s\n", VELMORA_VERSION, VELMORA_COMMIT_ID);
        return 0;
    }
    QString why;
    if (!hasDisplay(&why)) {
        std::fprintf(stderr,
                     "velmora-node-manager: no display found (%s); run it under a desktop "
                     "session or xvfb-run -a.\n",
                     why.toLocal8Bit().constData());
        return 1;
    }
    VmFontConfigWarmUp fontConfigWarmUp;
    VmStoreOpening storeOpening(storeOpeningCore(), &vmDiskAlertHandler);
    QApplication app(argc, argv);
    configureApplicationIdentity();
    quitOnTerminationSignals();

    VmSingleInstance instance;
    if (instance.activateRunningInstance()) return 0;
    if (!instance.listen()) qWarning("velmora: cannot answer later launches");

    wireWindowLayer();
    setMenuUpdateEntry({[] { return VmUpdateManager::sharedManager()->haveNewVersion(); },
                        [] { VmUpdateManager::sharedManager()->showUpdate(); }});
    setCheckAllNodesAction([] { VmNodeHealth::shared()->checkAllNodes(); });
    AppDelegate delegate;
    delegate.setUpdateCheck([] { VmUpdateManager::sharedManager()->checkUpdate(); });
    QObject::connect(&instance, &VmSingleInstance::activationRequested, &delegate,
                     &AppDelegate::reopenForLaterLaunch);
    // The launch needs the node database from here on.
    storeOpening.finish();
    delegate.applicationDidFinishLaunching();
    setDesktopNoticeTray(delegate.trayIcon());
    VmNodeHealth::shared()->setNoticeSink(
        [](const QString& title, const QString& body) { showDesktopNotice(title, body); });
    VmNodeHealth::shared()->startWatching();
    const int status = QApplication::exec();
    // A call still waiting on a silent server is abandoned (its answer would go to a window
    // that is gone): the process ends now, not when the call's time limit runs out. A store
    // write in flight takes milliseconds and is done whole or not at all either way.
    if (!QThreadPool::globalInstance()->waitForDone(kQuitGraceMs)) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
