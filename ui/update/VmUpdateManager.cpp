/*
 * Fetches the update answer on a background thread and acts on it on the main thread. An offered
 * update sets the flag, announces the mark and fills the window, which opens at once or later
 * through showUpdate(). windowVc() is the one place that makes the window, and it returns null
 * once quitting.
 */
#include "update/VmUpdateManager.h"

#include <QCoreApplication>
#include <QPointer>

#include "kit/VmNotifications.h"
#include "kit/VmShared.h"
#include "update/VmUpdateWindowController.h"

VmUpdateManager* VmUpdateManager::sharedManager() {
    static VmUpdateManager* manager = [] {
        auto* made = new VmUpdateManager();
        // The window goes while the application object still exists.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, made,
                         [made] {
                             // Set before the delete, so that a windowVc() call from here on
                             // cannot make another window.
                             made->quitting_ = true;
                             delete made->windowVc_;
                             made->windowVc_ = nullptr;
                         });
        return made;
    }();
    return manager;
}

VmUpdateManager::VmUpdateManager(QObject* parent) : QObject(parent) {}

VmUpdateWindowController* VmUpdateManager::windowVc() {
    if (!windowVc_ && !quitting_) windowVc_ = new VmUpdateWindowController(this);
    return windowVc_;
}

void VmUpdateManager::checkUpdate() {
    QPointer<VmUpdateManager> self(this);
    runInBackground([self] {
        const vmBridge::ReleseInfo info = vmBridge::CheckUpdateApart();
        runOnMainThread([self, info] {
            if (self) self->applyCheckAnswer(info);
        });
    });
}

void VmUpdateManager::applyCheckAnswer(const vmBridge::ReleseInfo& info) {
    // windowVc() is tested last: the window is made only for a real offer, and a null one while
    // quitting drops the offer.
    const bool offered = info.ErrMsg.empty() && info.NeedUpdate && windowVc();
    if (offered) {
        haveNewVersion_ = true;
        emit VmNotifications::shared()->ShowUpdateImg();
        windowVc()->setDownloadLink(info);
        if (!vmBridge::ServerNeedAutoUpdate() && vmBridge::NeedUpdateForVersion(info.LatestVersion))
            showUpdate();
    }
    emit checkFinished();
}

void VmUpdateManager::showUpdate() {
    if (VmUpdateWindowController* window = windowVc()) window->showUpdateWindow();
}
