// Holds the main window for every part of the window layer.
#pragma once

#include <QPointer>
#include <QWidget>

class VmWindowManager {
  public:
    static VmWindowManager* sharedManager();

    // Main thread only.
    QWidget* window() const { return window_; }
    void setVmMainWindow(QWidget* window) { window_ = window; }

  private:
    VmWindowManager() = default;
    QPointer<QWidget> window_;  // the window itself is owned by the shell
};
