// Panels that show one picture, one message and "OK": the network-error panel and the
// update-failed panel.
#pragma once

#include "popups/PopView.h"

class QLabel;
class VmDefaultButton;
class VmImageView;
class VmRoundedView;

class VmMessagePopView : public PopView {
    Q_OBJECT
  public:
    // "OK" closes.
    void confirmClick() { removeSelf(); }

    VmRoundedView* bgView() const { return bgView_; }
    VmImageView* icon() const { return icon_; }
    QLabel* titleLabel() const { return titleLabel_; }
    VmDefaultButton* confirm() const { return confirm_; }

  protected:
    VmMessagePopView(const QString& imageName, const QString& message, int panelHeight);

  private:
    VmRoundedView* bgView_;     // child, the panel
    VmImageView* icon_;         // child of bgView_
    QLabel* titleLabel_;        // child of bgView_
    VmDefaultButton* confirm_;  // child of bgView_
};

class VmNetWorkView : public VmMessagePopView {
    Q_OBJECT
  public:
    VmNetWorkView();
};

class VmUpdateFail : public VmMessagePopView {
    Q_OBJECT
  public:
    VmUpdateFail();
};
