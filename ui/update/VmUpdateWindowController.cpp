/*
 * Joins the window to the view controller's view, passes on the update's details and closes the
 * window when the shared dismissUpdateWindow signal arrives.
 */
#include "update/VmUpdateWindowController.h"

#include "kit/VmNotifications.h"
#include "update/VmUpdateViewController.h"
#include "update/VmUpdateWindow.h"

VmUpdateWindowController::VmUpdateWindowController(QObject* parent)
    : QObject(parent),
      window_(std::make_unique<VmUpdateWindow>()),
      updateVc_(new VmUpdateViewController(this)) {
    window_->setContentView(updateVc_->view());
    connect(VmNotifications::shared(), &VmNotifications::dismissUpdateWindow, this,
            &VmUpdateWindowController::dismissUpdateWindow);
}

// The window (and with it the view) goes before the view controller, a child of this object.
VmUpdateWindowController::~VmUpdateWindowController() {
    window_.reset();
}

void VmUpdateWindowController::showUpdateWindow() {
    // Centred at the first showing only, so that later ones don't override a place the user has
    // moved it to.
    if (!centered_) {
        window_->center();
        centered_ = true;
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void VmUpdateWindowController::dismissUpdateWindow() {
    // The window doesn't set WA_DeleteOnClose, so the view and its state survive for the next
    // showing.
    window_->close();
}

void VmUpdateWindowController::setDownloadLink(const vmBridge::ReleseInfo& info) {
    updateVc_->setDownLoadLink(info);
}
