// The share panel: the connection key with an invitation text and the download link, a
// QR code of the key at the text's top right, and a button that copies the text.
#pragma once

#include <QImage>

#include "popups/PopView.h"

class QLabel;
class VmDefaultButton;
class VmLinkTextView;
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
    // The QR code of the key as drawn in the text (null for an empty key).
    QImage qrCodeImage() const { return qrCodeImage_; }
    VmDefaultButton* copyBtn() const { return copyBtn_; }

  private:
    void addQrCode();

    QString key_;
    VmRoundedBgView* bgView_;       // child, the panel
    QLabel* titleLabel_;            // child of bgView_
    QWidget* contentBgView_;        // child of bgView_
    VmLinkTextView* contentLabel_;  // child of contentBgView_
    VmDefaultButton* copyBtn_;      // child of bgView_
    QImage qrCodeImage_;
};
