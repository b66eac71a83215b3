/*
 * Puts a failure message in front of the user by one of three routes: standard error when no
 * widgets application exists, the dialog directly when called on the application's thread, or the
 * dialog handed to that thread.
 */
#include "shell/VmDiskAlert.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <cstdio>

#include "kit/VmWindowManager.h"

namespace {

void showModal(const QString& message) {
    QMessageBox alert(VmWindowManager::sharedManager()->window());
    alert.setObjectName(QStringLiteral("diskAlert"));
    alert.setWindowTitle(QStringLiteral("Velmora Node Manager"));
    alert.setIcon(QMessageBox::Critical);
    alert.setText(message);
    alert.setStandardButtons(QMessageBox::Ok);
    alert.setWindowModality(Qt::ApplicationModal);
    alert.exec();
}

}  // namespace

void vmDiskAlertHandler(const char* message) {
    const QString text = QString::fromUtf8(message ? message : "");
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app)) {
        // No window layer to show it in.
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return;
    }
    // A blocking queued call to the caller's own thread would deadlock, so this case runs the
    // dialog directly.
    if (QThread::currentThread() == app->thread()) {
        showModal(text);
        return;
    }
    QMetaObject::invokeMethod(
        app, [text] { showModal(text); }, Qt::BlockingQueuedConnection);
}
