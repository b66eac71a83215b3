/*
 * Sets up the window's frame, size limits and colour, and decides what a close request does: with
 * hidesOnClose_ set the window only hides and can return through bringToFront, otherwise Qt closes
 * it as usual.
 */
#include "shell/VmMainWindow.h"

#include <QCloseEvent>

#include "kit/VmColor.h"

VmMainWindow::VmMainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("VmMainWindow"));
    setWindowTitle(QStringLiteral("Velmora Node Manager"));
    // Close and minimise stay; there is no maximise (zoom) button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(kMinimumSize);
    setMaximumSize(kMaximumSize);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, colorWithHexColorString("222026"));
    setPalette(colors);
    setAutoFillBackground(true);
}

void VmMainWindow::bringToFront() {
    // show() alone would leave a minimised window minimised.
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void VmMainWindow::closeEvent(QCloseEvent* event) {
    if (hidesOnClose_) {
        hide();
        // An accepted event would let the close go through.
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
