#include "shell/VmDesktopNotice.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace {

QPointer<QSystemTrayIcon>& noticeTray() {
    static QPointer<QSystemTrayIcon> tray;
    return tray;
}

// The freedesktop notification service's Notify, which shows one notice and answers its id.
bool notifyThroughService(const QString& title, const QString& body) {
    QDBusInterface service(QStringLiteral("org.freedesktop.Notifications"),
                           QStringLiteral("/org/freedesktop/Notifications"),
                           QStringLiteral("org.freedesktop.Notifications"),
                           QDBusConnection::sessionBus());
    if (!service.isValid()) return false;
    // The call is asynchronous on the service's side; a short timeout keeps a hung service
    // from holding the main thread.
    service.setTimeout(2000);
    const QDBusReply<uint> reply =
        service.call(QStringLiteral("Notify"), QStringLiteral("Velmora Node Manager"), uint(0),
                     QString(), title, body, QStringList(), QVariantMap(), int(-1));
    return reply.isValid();
}

}  // namespace

void setDesktopNoticeTray(QSystemTrayIcon* tray) {
    noticeTray() = tray;
}

bool showDesktopNotice(const QString& title, const QString& body) {
    if (QSystemTrayIcon* tray = noticeTray(); tray && tray->isVisible()) {
        tray->showMessage(title, body, QSystemTrayIcon::Warning);
        return true;
    }
    return notifyThroughService(title, body);
}
