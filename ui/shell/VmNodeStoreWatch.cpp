#include "shell/VmNodeStoreWatch.h"

#include <QPointer>

#include "kit/VmNotifications.h"
#include "kit/VmShared.h"
#include "popups/VmHUDView.h"
#include "shell/VmShellCore.h"

VmNodeStoreWatch::VmNodeStoreWatch(QObject* parent) : QObject(parent) {
    if (!shellCoreCalls().nodeStoreVersion) return;
    connect(&timer_, &QTimer::timeout, this, &VmNodeStoreWatch::check);
    timer_.start(kIntervalMs);
    QTimer::singleShot(0, this, &VmNodeStoreWatch::check);
}

void VmNodeStoreWatch::check() {
    if (checking_) return;
    checking_ = true;
    QPointer<VmNodeStoreWatch> self(this);
    // The version reads the file system: off the main thread.
    runInBackground([self, version = shellCoreCalls().nodeStoreVersion] {
        std::string now = version();
        runOnMainThread([self, now = std::move(now)] {
            if (self) self->compare(now);
        });
    });
}

void VmNodeStoreWatch::compare(const std::string& version) {
    checking_ = false;
    if (version.empty() || version == lastVersion_) return;
    // The first look only learns where the store stands: nothing to show yet, and no file
    // system work on the main thread at launch.
    if (lastVersion_.empty()) {
        lastVersion_ = version;
        return;
    }
    // While the busy overlay shows, one of the window's own actions is writing and applies its
    // answer itself; the change is looked at once that is done.
    if (VmHUDView::shareHUDView()->isVisible()) return;
    lastVersion_ = version;
    emit VmNotifications::shared()->NodeStoreChanged();
}
