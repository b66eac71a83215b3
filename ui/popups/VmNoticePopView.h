// A confirmation panel: title, text, "Cancel" and "Confirm". It takes the keyboard when shown;
// Escape answers like "Cancel".
#pragma once

#include <functional>

#include "popups/PopView.h"

class QLabel;
class VmDefaultButton;
class VmRoundedView;

class VmNoticePopView : public PopView {
    Q_OBJECT
  public:
    // "Cancel" closes; "Confirm" calls the callback with the pop-up and does not close by itself.
    static VmNoticePopView* noticeWithTitleLabel(const QString& title, const QString& content,
                                                 std::function<void(VmNoticePopView*)> confirm);

    std::function<void(VmNoticePopView*)> confirmBlock;

    VmRoundedView* bgView() const { return bgView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* contentLabel() const { return contentLabel_; }
    VmDefaultButton* cancelBtn() const { return cancelBtn_; }
    VmDefaultButton* confirmBtn() const { return confirmBtn_; }

  private:
    VmNoticePopView(const QString& title, const QString& content);

    VmRoundedView* bgView_;        // child, the panel
    QLabel* titleLabel_;           // child of bgView_
    QLabel* contentLabel_;         // child of bgView_
    VmDefaultButton* cancelBtn_;   // child of bgView_
    VmDefaultButton* confirmBtn_;  // child of bgView_
};
