/*
 * Holds the set-up steps around the application object: a display check that reads environment
 * variables alone, the program's identity with its style and font, and the window icon as a
 * separate step.
 */
#include "shell/VmApplication.h"

#include <QApplication>
#include <QIcon>

#include "kit/VmApplicationStyle.h"
#include "kit/VmFont.h"
#include "kit/VmImage.h"

bool hasDisplay(QString* why) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Off-screen and other platforms that need no display server.
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true;
    // Either variable is enough, and no connection is tried. With QT_QPA_PLATFORM=offscreen the
    // answer was already true above.
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    // A caller that needs no reason may pass null.
    if (why) *why = QStringLiteral("DISPLAY is not set");
    return false;
}

void configureApplicationIdentity() {
    QApplication::setApplicationName(QStringLiteral("Velmora Node Manager"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_APP_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora-node-manager"));
    installApplicationStyle();
    installApplicationFont();
}

void installApplicationIcon() {
    QApplication::setWindowIcon(QIcon(vmImageNamed(QStringLiteral("AppIcon"), {128, 128})));
}
