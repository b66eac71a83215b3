/*
 * Passes on Qt's application-wide properties, read afresh on each call, so nothing here can go
 * stale.
 */
#include "kit/ApplicationInfo.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace ApplicationInfo {

QString bundleIdentifier() {
    return QGuiApplication::desktopFileName();
}
QString appName() {
    return QCoreApplication::applicationName();
}
QString appVersion() {
    return QCoreApplication::applicationVersion();
}

}  // namespace ApplicationInfo
