// Starts the application: ignores SIGPIPE, opens the node database, sets up the main window
// and the menu, starts the update check and keeps the window reachable (tray, relaunch).
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "shell/VmMainWindow.h"

class QSystemTrayIcon;
class VmHomeViewController;

class AppDelegate : public QObject {
    Q_OBJECT
  public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // The background update check started once the window's first frame is drawn (empty: none).
    void setUpdateCheck(std::function<void()> check) { updateCheck_ = std::move(check); }

    // The launch sequence; shows the window.
    void applicationDidFinishLaunching();
    // Brings the main window back to the front; always true.
    bool applicationShouldHandleReopen();
    // The same for a later launch of the program at `launchTime` (its X server time, 0 when
    // unknown), with which the desktop lets the window take the focus.
    void reopenForLaterLaunch(quint32 launchTime);

    VmMainWindow* window() const { return window_; }
    QSystemTrayIcon* trayIcon() const { return trayIcon_; }

  private:
    void configureData();
    void configureWindow();
    void createMenu();
    void configureHelper();
    void configureTray();

    std::function<void()> updateCheck_;
    QPointer<VmMainWindow> window_;                   // owned here, lives for the whole run
    VmHomeViewController* homeController_ = nullptr;  // child
    QSystemTrayIcon* trayIcon_ = nullptr;             // child, when a tray exists
};
