/*
 * Gathers helpers that lean on Qt's global objects: the application, its thread pool and the
 * clipboard. Work leaves the main thread through runInBackground and comes back through
 * runOnMainThread, on which runOnMainAfter is built. Tips go to the widget found by
 * mainContentView, and the version text asks a source registered beforehand.
 */
#include "kit/VmShared.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMainWindow>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <exception>

#include "kit/ApplicationInfo.h"
#include "kit/VmTips.h"
#include "kit/VmWindowManager.h"
#include "toast/VmToast.h"

namespace {

// Main thread only: set once by the shell at launch.
std::function<QString()>& commitIdSource() {
    static std::function<QString()> source;
    return source;
}

}  // namespace

QWidget* mainContentView() {
    QWidget* window = VmWindowManager::sharedManager()->window();
    // A window of another kind serves as its own content view.
    if (auto* mainWindow = qobject_cast<QMainWindow*>(window)) return mainWindow->centralWidget();
    return window;
}

void runOnMainThread(std::function<void()> callback) {
    if (!callback) return;
    QCoreApplication* app = QCoreApplication::instance();
    // Gone while the closing application waits for its workers: nothing would run the callback.
    if (!app) return;
    if (QThread::currentThread() == app->thread()) {
        // Here the callback has finished when this function returns; from another thread the
        // caller goes on before it has run.
        callback();
    } else {
        QMetaObject::invokeMethod(app, std::move(callback), Qt::QueuedConnection);
    }
}

void runInBackground(std::function<void()> callback) {
    if (!callback) return;
    // The callback runs off the main thread, so any widget work in it has to go through
    // runOnMainThread.
    QThreadPool::globalInstance()->start([callback = std::move(callback)] {
        // An exception must not leave the worker thread.
        try {
            callback();
        } catch (const std::exception& error) {
            qWarning("background task failed: %s", error.what());
        } catch (...) {
            qWarning("background task failed");
        }
    });
}

void runOnMainAfter(double seconds, std::function<void()> callback) {
    if (!callback) return;
    // 0.25 seconds becomes 250; a negative delay becomes 0, which still waits for a turn of the
    // event loop.
    const int milliseconds = std::max(0, qRound(seconds * 1000));
    // The timer is made on the main thread so that it fires there.
    runOnMainThread([milliseconds, callback = std::move(callback)] {
        // From another thread the delay counts from the moment the main thread takes up the queued
        // call, not from the request.
        QTimer::singleShot(milliseconds, QCoreApplication::instance(), callback);
    });
}

void copyToPasteboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void openUrl(const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
}

void showTip(const QString& message) {
    QWidget* host = mainContentView();
    // With no window registered yet, the message is dropped.
    if (!host) return;
    showToast(host, new VmTips(message));
}

void setCommitIdSource(std::function<QString()> source) {
    commitIdSource() = std::move(source);
}

QString appVersionString() {
    // Without a source the commit part is empty and the underscore stays: version 1.2 gives
    // "1.2_".
    const QString commitId = commitIdSource() ? commitIdSource()() : QString();
    return QStringLiteral("%1_%2").arg(ApplicationInfo::appVersion(), commitId);
}
