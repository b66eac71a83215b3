// The rename panel: the name input, "Cancel" and "Confirm".
#pragma once

#include <functional>

#include "popups/PopView.h"

class VmDefaultButton;
class VmInputingErrorView;
class VmRoundedBgView;

class VmRenamePopupView : public PopView {
    Q_OBJECT
  public:
    // Pre-fills the input with the current name (at most 128 units).
    explicit VmRenamePopupView(const QString& text);

    // "Confirm" calls it with the input view and the pop-up; the panel stays open.
    std::function<void(VmInputingErrorView*, VmRenamePopupView*)> confirmBlock;

    QString text() const { return text_; }
    VmRoundedBgView* bgView() const { return bgView_; }
    VmInputingErrorView* renameView() const { return renameView_; }
    VmDefaultButton* cancelBtn() const { return cancelBtn_; }
    VmDefaultButton* confirmBtn() const { return confirmBtn_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QString text_;
    VmRoundedBgView* bgView_;          // child, the panel
    VmInputingErrorView* renameView_;  // child of bgView_
    VmDefaultButton* cancelBtn_;       // child of bgView_
    VmDefaultButton* confirmBtn_;      // child of bgView_
};
