/*
 * Lays out one kind of panel for three messages: the base class builds picture, text and button
 * and handles the keys, while the derived classes only pass an image name, a text and a least
 * height. The button, Return and Enter end in confirmClick, which removes the pop-up; other keys
 * go on to PopView.
 */
#include "popups/VmMessagePanels.h"

#include <QKeyEvent>
#include <QLabel>
#include <algorithm>

#include "kit/VmColor.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmFont.h"
#include "kit/VmImage.h"
#include "kit/VmRoundedView.h"
#include "popups/PopPanelParts.h"
#include "sharedTexts.h"

// bgView_ is declared first in the class and so is created first; the other parts need it as their
// parent.
VmMessagePopView::VmMessagePopView(const QString& imageName, const QString& message,
                                   int panelHeight, const QString& buttonTitle)
    : bgView_(new VmRoundedView(VmRoundedView::kAllCorners, 8)),
      icon_(new VmImageView(imageName, bgView_)),
      titleLabel_(
          makePanelLabel(message, defaultFontWithSize(16), Qt::white, Qt::AlignHCenter, bgView_)),
      confirm_(makePanelButton(buttonTitle, bgView_)) {
    setClosesOnEscape(true);
    bgView_->setObjectName(QStringLiteral("bgView"));
    bgView_->setBackgroundColor(colorWithHexColorString(kPanelColor));

    constexpr int kWidth = 340;
    icon_->setObjectName(QStringLiteral("icon"));
    icon_->setGeometry((kWidth - 60) / 2, 30, 60, 60);
    // The text starts at y 110. With a least height of 276 it may end at 168, since 168 + 20 + 38
    // + 50 = 276; a text that ends at 200 makes the panel 308 high and puts the button at 220.
    const int messageBottom = placeWrappedLabel(titleLabel_, 20, 30 + 60 + 20, kWidth - 40);
    // A longer message pushes the button down instead of running under it.
    const int height = std::max(panelHeight, messageBottom + 20 + 38 + 50);
    bgView_->resize(kWidth, height);
    confirm_->setGeometry((kWidth - 140) / 2, height - 50 - 38, 140, 38);
    connect(confirm_, &QAbstractButton::clicked, this, &VmMessagePopView::confirmClick);
    addSubview(bgView_);
}

void VmMessagePopView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting stops the key from going on to the parent widgets.
        event->accept();
        confirmClick();
        return;
    }
    PopView::keyPressEvent(event);
}

VmNetWorkView::VmNetWorkView()
    : VmMessagePopView(QStringLiteral("icon_wifi"), QString::fromUtf8(vmTexts::kNetworkProblem),
                       276) {}

// The no-break space keeps "completed" and "on" together when the message wraps.
VmUpdateFail::VmUpdateFail()
    : VmMessagePopView(QStringLiteral("updateAlert"),
                       QStringLiteral("The update might not have completed\u00A0on your computer. "
                                      "Try rebooting your computer and updating the app again."),
                       300) {}

VmAlertSheetView::VmAlertSheetView(const QString& message)
    : VmMessagePopView(QStringLiteral("updateAlert"), message, 276, QStringLiteral("YES")) {}
