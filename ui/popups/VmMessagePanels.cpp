#include "popups/VmMessagePanels.h"

#include <QLabel>

#include "kit/VmColor.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmFont.h"
#include "kit/VmImage.h"
#include "kit/VmRoundedView.h"
#include "popups/PopPanelParts.h"
#include "sharedTexts.h"

VmMessagePopView::VmMessagePopView(const QString& imageName, const QString& message,
                                   int panelHeight)
    : bgView_(new VmRoundedView(VmRoundedView::kAllCorners, 8)),
      icon_(new VmImageView(imageName, bgView_)),
      titleLabel_(
          makePanelLabel(message, defaultFontWithSize(16), Qt::white, Qt::AlignHCenter, bgView_)),
      confirm_(makePanelButton(QStringLiteral("OK"), bgView_)) {
    bgView_->setObjectName(QStringLiteral("bgView"));
    bgView_->setBackgroundColor(colorWithHexColorString(kPanelColor));
    bgView_->resize(340, panelHeight);

    const int width = bgView_->width();
    icon_->setObjectName(QStringLiteral("icon"));
    icon_->setGeometry((width - 60) / 2, 30, 60, 60);
    placeWrappedLabel(titleLabel_, 20, 30 + 60 + 20, width - 40);
    confirm_->setGeometry((width - 140) / 2, panelHeight - 50 - 38, 140, 38);
    connect(confirm_, &QAbstractButton::clicked, this, &VmMessagePopView::confirmClick);
    addSubview(bgView_);
}

VmNetWorkView::VmNetWorkView()
    : VmMessagePopView(QStringLiteral("icon_wifi"), QString::fromUtf8(vmTexts::kNetworkProblem),
                       276) {}

VmUpdateFail::VmUpdateFail()
    : VmMessagePopView(QStringLiteral("updateAlert"),
                       QStringLiteral("The update might not have completed\u00A0on your computer. "
                                      "Try rebooting your computer and updating the app again."),
                       300) {}
