// Owns the update window and its view controller for the whole run; shows and closes the
// window any number of times. Main thread only.
#pragma once

#include <QObject>
#include <memory>

#include "bridge/VelmoraBridge.h"

class VmUpdateViewController;
class VmUpdateWindow;

class VmUpdateWindowController : public QObject {
    Q_OBJECT
  public:
    explicit VmUpdateWindowController(QObject* parent = nullptr);
    ~VmUpdateWindowController() override;

    // Shows the window in front, as the active window.
    void showUpdateWindow();
    // Closes (hides) the window; on "dismissUpdateWindow" as well.
    void dismissUpdateWindow();
    void setDownloadLink(const vmBridge::ReleseInfo& info);

    VmUpdateViewController* updateVc() const { return updateVc_; }
    VmUpdateWindow* window() const { return window_.get(); }

  private:
    std::unique_ptr<VmUpdateWindow> window_;
    VmUpdateViewController* updateVc_;  // child
    bool centered_ = false;
};
