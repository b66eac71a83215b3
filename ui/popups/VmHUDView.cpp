/*
 * Drives one shared busy overlay through two static calls. Showing attaches it to a view and then
 * starts the spinner; hiding begins the fade-out, and the removed signal at its end stops the
 * spinner. The detached object is kept for the next show.
 */
#include "popups/VmHUDView.h"

#include "kit/VmColor.h"
#include "kit/VmKeyboardAccess.h"
#include "kit/VmRoundedView.h"
#include "kit/VmSpinnerView.h"

namespace {

// Main thread only. Guarded: the overlay dies with the view it covers when that view goes.
QPointer<VmHUDView>& sharedInstance() {
    static QPointer<VmHUDView> instance;
    return instance;
}

}  // namespace

VmHUDView* VmHUDView::shareHUDView() {
    // Null on first use and again once a covered view has taken the overlay with it, so callers
    // should ask anew instead of keeping the pointer.
    if (!sharedInstance()) sharedInstance() = new VmHUDView();
    return sharedInstance();
}

VmHUDView::VmHUDView()
    : boxView_(new VmRoundedView(VmRoundedView::kAllCorners, 4)),
      circleView_(new VmSpinnerView(QStringLiteral("icon_hud_circle"), boxView_)) {
    setAutoRemoveEnable(false);
    // Busy: nothing to cancel.
    setClosesOnEscape(false);
    vm_setAccessible(this, QStringLiteral("Busy"), QAccessible::Animation);
    setDeletesWhenRemoved(false);
    boxView_->setObjectName(QStringLiteral("boxView"));
    boxView_->setBackgroundColor(defaultTextColor());
    boxView_->resize(80, 80);
    circleView_->setObjectName(QStringLiteral("circleView"));
    QSize circle = circleView_->sizeHint();
    if (circle.isEmpty()) circle = QSize(36, 36);
    circleView_->setGeometry((80 - circle.width()) / 2, (80 - circle.height()) / 2, circle.width(),
                             circle.height());
    // A detached overlay must not keep a timer turning.
    connect(this, &PopView::removed, circleView_, &VmSpinnerView::stopSpinning);
    addSubview(boxView_);
}

void VmHUDView::showHUDViewOn(QWidget* view) {
    VmHUDView* hud = shareHUDView();
    // An overlay that is still attached stays on its present view; the view given here is then not
    // used.
    hud->showPopViewOn(view);
    hud->circleView_->startSpinning();
}

void VmHUDView::hideHUD() {
    VmHUDView* hud = shareHUDView();
    hud->removeSelf();
    hud->setGeometry(QRect());
}
