#include "shell/AppDelegate.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <csignal>

#include "kit/VmAfterFirstPaint.h"
#include "kit/VmFlipView.h"
#include "kit/VmImage.h"
#include "kit/VmWindowManager.h"
#include "shell/VmAppMenu.h"
#include "shell/VmApplication.h"
#include "shell/VmDiskAlert.h"
#include "shell/VmFirstFrameReport.h"
#include "shell/VmHomeViewController.h"
#include "shell/VmMainWindow.h"
#include "shell/VmShellCore.h"
#include "shell/VmX11Activation.h"

namespace {

// How long the launch's remaining work waits for a window that is not painted.
constexpr int kUnpaintedWindowWaitMs = 1000;

}  // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {}

AppDelegate::~AppDelegate() {
    delete window_;
}

void AppDelegate::applicationDidFinishLaunching() {
    // A write to a connection the peer closed then fails instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    configureData();
    configureWindow();
    createMenu();
}

void AppDelegate::configureData() {
    const VmShellCoreCalls& core = shellCoreCalls();
    if (core.SetDiskAlertHandler) core.SetDiskAlertHandler(&vmDiskAlertHandler);
    if (core.CreatDb) core.CreatDb();
}

void AppDelegate::configureWindow() {
    window_ = new VmMainWindow;
    // None shows in the first frame, and the tray's bus look-up waits: all come after it.
    // (Set before the report, which is therefore run first.)
    runAfterFirstPaint(
        window_,
        [this] {
            installApplicationIcon();
            configureTray();
            configureHelper();
        },
        kUnpaintedWindowWaitMs);
    installFirstFrameReport(window_);
    VmWindowManager::sharedManager()->setVmMainWindow(window_);
    window_->resize(VmMainWindow::kMinimumSize);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window_->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window_->move(frame.topLeft());
    }
    homeController_ = new VmHomeViewController(this);
    window_->setCentralWidget(homeController_->view());
}

void AppDelegate::configureTray() {
    // Closing the window keeps the program only where the tray can bring it back.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        QApplication::setQuitOnLastWindowClosed(true);
        return;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    window_->setHidesOnClose(true);
    trayIcon_ = new QSystemTrayIcon(QIcon(vmImageNamed(QStringLiteral("AppIcon"), {64, 64})), this);
    trayIcon_->setToolTip(QStringLiteral("Velmora Node Manager"));
    auto* menu = new QMenu(window_);
    connect(menu->addAction(QStringLiteral("Show")), &QAction::triggered, this,
            &AppDelegate::applicationShouldHandleReopen);
    connect(menu->addAction(QStringLiteral("Quit")), &QAction::triggered, qApp,
            &QCoreApplication::quit);
    trayIcon_->setContextMenu(menu);
    connect(trayIcon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) applicationShouldHandleReopen();
            });
    trayIcon_->show();
}

void AppDelegate::createMenu() {
    createAppMenu(window_);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void AppDelegate::configureHelper() {
    if (updateCheck_) updateCheck_();
}

bool AppDelegate::applicationShouldHandleReopen() {
    if (window_) window_->bringToFront();
    return true;
}

void AppDelegate::reopenForLaterLaunch(quint32 launchTime) {
    applicationShouldHandleReopen();
    requestX11Activation(window_, launchTime);
}
