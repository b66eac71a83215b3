/*
 * A fixed-size top-level window that takes ownership of one content view, fills itself with it and
 * can centre itself on its screen.
 */
#include "update/VmUpdateWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "kit/VmColor.h"
#include "kit/VmViewExtensions.h"

// CustomizeWindowHint turns off the default title-bar hints, so the buttons have to be listed one
// by one; maximise is left out.
VmUpdateWindow::VmUpdateWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint) {
    setFixedSize(kContentSize);
    setWindowTitle(QString());
    vm_setBackgroundColor(this, colorWithHexColorString(QStringLiteral("2D2B32")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void VmUpdateWindow::setContentView(QWidget* view) {
    if (contentView_) {
        layout()->removeWidget(contentView_);
        // Deferred, so that a view replaced from within one of its own handlers outlives that
        // handler.
        contentView_->deleteLater();
    }
    contentView_ = view;
    view->setParent(this);
    layout()->addWidget(view);
}

void VmUpdateWindow::center() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}
