/*
 * Places a 12-pixel picture beside a text view that takes the remaining width; setContnet keeps
 * the plain string and restyles the view from it.
 */
#include "kit/VmAlertView.h"

#include "kit/VmColor.h"
#include "kit/VmFont.h"
#include "kit/VmImage.h"
#include "kit/VmLinkTextView.h"
#include "kit/VmTextImageView.h"

VmAlertView::VmAlertView(const QString& content, QWidget* parent)
    : QWidget(parent),
      alertIcon_(new VmImageView(QStringLiteral("icon_step3_alert"), this)),
      textView_(new VmLinkTextView()),
      alertFiled_(new VmTextImageView(textView_, this)) {
    alertIcon_->setObjectName(QStringLiteral("alertIcon"));
    alertFiled_->setObjectName(QStringLiteral("alertFiled"));
    // The text is display only and lets mouse events through.
    textView_->setTextInteractionFlags(Qt::NoTextInteraction);
    textView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setContnet(content);
}

void VmAlertView::setContnet(const QString& content) {
    content_ = content;
    textView_->setAttributedText(
        attributedText(content, thinFontWithSize(10), colorWithHexColorString("FEDC38")));
}

void VmAlertView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    alertIcon_->setGeometry(0, 0, 12, 12);
    // The picture's 12 and a gap of 4 make 16: a width of 100 leaves 84 for text, one under 16
    // leaves 0.
    alertFiled_->setGeometry(12 + 4, 0, std::max(0, width() - 16), height());
}
