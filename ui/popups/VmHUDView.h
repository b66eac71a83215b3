// The busy overlay: one shared pop-up with a spinning circle in a dark box. It cannot be
// closed by a click; the caller hides it when its work is done.
#pragma once

#include "popups/PopView.h"

class VmRoundedView;
class VmSpinnerView;

class VmHUDView : public PopView {
    Q_OBJECT
  public:
    // Created on first use; lives for the rest of the run.
    static VmHUDView* shareHUDView();
    // Shows the shared overlay on the view and starts the spinner.
    static void showHUDViewOn(QWidget* view);
    // Fades the shared overlay out and empties its frame at once; showing it again before the
    // fade ends keeps it.
    static void hideHUD();

    VmRoundedView* boxView() const { return boxView_; }
    VmSpinnerView* circleView() const { return circleView_; }

  private:
    VmHUDView();

    VmRoundedView* boxView_;     // child, the panel
    VmSpinnerView* circleView_;  // child of boxView_
};
