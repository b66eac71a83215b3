/*
 * Builds a title, a text and two buttons from top to bottom, each placed from the bottom edge of
 * the one above. The constructor is private, so a panel is made through noticeWithTitleLabel,
 * which also stores the callback. Cancel goes straight to removeSelf, while Confirm leaves closing
 * to the callback.
 */
#include "popups/VmNoticePopView.h"

#include <QLabel>

#include "kit/VmColor.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmFont.h"
#include "kit/VmRoundedView.h"
#include "popups/PopPanelParts.h"

VmNoticePopView* VmNoticePopView::noticeWithTitleLabel(
    const QString& title, const QString& content, std::function<void(VmNoticePopView*)> confirm) {
    auto* popup = new VmNoticePopView(title, content);
    // Setting it after construction is enough: the click handler reads confirmBlock at click time
    // and keeps no copy.
    popup->confirmBlock = std::move(confirm);
    return popup;
}

VmNoticePopView::VmNoticePopView(const QString& title, const QString& content)
    : bgView_(new VmRoundedView(VmRoundedView::kAllCorners, 8)),
      titleLabel_(
          makePanelLabel(title, boldFontWithSize(18), Qt::white, Qt::AlignHCenter, bgView_)),
      contentLabel_(
          makePanelLabel(content, defaultFontWithSize(15), Qt::white, Qt::AlignHCenter, bgView_)),
      cancelBtn_(makePanelButton(QStringLiteral("Cancel"), bgView_)),
      confirmBtn_(makePanelButton(QStringLiteral("Confirm"), bgView_)) {
    setClosesOnEscape(true);
    bgView_->setObjectName(QStringLiteral("bgView"));
    bgView_->setBackgroundColor(colorWithHexColorString(kPanelColor));
    bgView_->resize(340, 242);

    const int width = bgView_->width();
    const int titleBottom = placeWrappedLabel(titleLabel_, (width - 300) / 2, 30, 300);
    const int contentBottom =
        placeWrappedLabel(contentLabel_, (width - 320) / 2, titleBottom + 20, 320);
    // Two buttons and three gaps of 20 fill the width: (340 - 60) / 2 = 140, so the buttons start
    // at x 20 and 180.
    const int buttonWidth = (width - 3 * 20) / 2;
    cancelBtn_->setGeometry(20, contentBottom + 50, buttonWidth, 38);
    confirmBtn_->setGeometry(20 + buttonWidth + 20, contentBottom + 50, buttonWidth, 38);

    connect(cancelBtn_, &QAbstractButton::clicked, this, &PopView::removeSelf);
    connect(confirmBtn_, &QAbstractButton::clicked, this, [this] {
        // With no callback set, Confirm does nothing.
        if (confirmBlock) confirmBlock(this);
    });
    addSubview(bgView_);
}
