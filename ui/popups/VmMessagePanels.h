// Panels that show one picture, one message and one button: the network-error panel, the
// update-failed panel and the alert sheet. They take the keyboard while shown: Return, Enter
// and Escape answer like the button.
#pragma once

#include "popups/PopView.h"

class QLabel;
class VmDefaultButton;
class VmImageView;
class VmRoundedView;

class VmMessagePopView : public PopView {
    Q_OBJECT
  public:
    // The button ("OK") closes.
    void confirmClick() { removeSelf(); }

    VmRoundedView* bgView() const { return bgView_; }
    VmImageView* icon() const { return icon_; }
    QLabel* titleLabel() const { return titleLabel_; }
    VmDefaultButton* confirm() const { return confirm_; }

  protected:
    // The panel is at least `panelHeight` high, taller when the message needs it.
    VmMessagePopView(const QString& imageName, const QString& message, int panelHeight,
                     const QString& buttonTitle = QStringLiteral("OK"));

    void keyPressEvent(QKeyEvent* event) override;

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

// The warning of the start screen's region check, in the window's own panel style: the
// message and "YES", which only closes it.
class VmAlertSheetView : public VmMessagePopView {
    Q_OBJECT
  public:
    explicit VmAlertSheetView(const QString& message);
};
