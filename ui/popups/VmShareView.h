// The share panel: the connection key with an invitation text and the download link, a
// QR code of the key beside it, and a button that copies the text.
#pragma once

#include "popups/PopView.h"

class QLabel;
class VmDefaultButton;
class VmLinkTextView;
class VmQrCodeView;
class VmRoundedBgView;

class VmShareView : public PopView {
    Q_OBJECT
  public:
    explicit VmShareView(const QString& key);

    // Copies the whole share text and confirms with a tip; the panel stays open.
    void copyClick();
    // The text the copy button puts on the clipboard.
    QString shareText() const;

    QString key() const { return key_; }
    VmRoundedBgView* bgView() const { return bgView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QWidget* contentBgView() const { return contentBgView_; }
    VmLinkTextView* contentLabel() const { return contentLabel_; }
    VmQrCodeView* qrCodeView() const { return qrCodeView_; }
    VmDefaultButton* copyBtn() const { return copyBtn_; }

  private:
    QString key_;
    VmRoundedBgView* bgView_;       // child, the panel
    QLabel* titleLabel_;            // child of bgView_
    QWidget* contentBgView_;        // child of bgView_
    VmLinkTextView* contentLabel_;  // child of contentBgView_
    VmQrCodeView* qrCodeView_;      // child of contentBgView_
    VmDefaultButton* copyBtn_;      // child of bgView_
};
