/*
 * Builds the share panel once, in the constructor, from the top down: each part is placed from the
 * bottom edge of the one above it. The text view holds the only assembled copy of the share text,
 * so copying reads it back from there instead of putting it together again. The QR code is
 * inserted into that same text document as a floating image, which is why the text has to be set
 * before it.
 */
#include "popups/VmShareView.h"

#include <QApplication>
#include <QLabel>
#include <QTextCursor>
#include <QTextDocument>
#include <QtMath>
#include <algorithm>

#include "kit/VmAttributedString.h"
#include "kit/VmColor.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmFont.h"
#include "kit/VmLinkTextView.h"
#include "kit/VmRoundedBgView.h"
#include "kit/VmShared.h"
#include "kit/VmViewExtensions.h"
#include "popups/PopPanelParts.h"
#include "popups/VmPopupCore.h"
#include "popups/VmQrCode.h"
#include "sharedTexts.h"

namespace {

// The text view is 340 wide inside this box. Beside the QR code and its 10 gap, a line of text has
// about 340 - 110 = 230 left.
constexpr int kBoxWidth = 360;
constexpr int kBoxHeight = 170;
constexpr int kQrSide = 100;
// Clear space between the QR code and the text that flows around it.
constexpr int kQrGapLeft = 10;
constexpr int kQrGapBelow = 4;

// Joins four runs that differ only in colour. The one line break added here follows the key; any
// other spacing has to come from the texts themselves.
VmAttributedString shareAttributedText(const QString& key) {
    const QFont font = thinFontWithSize(12);
    return joinAttributedPieces({
        VmAttrModel::modelWithContent(QString::fromUtf8(vmTexts::kVelmoraKeyLabel), font,
                                      defaultPlaceholderColor()),
        VmAttrModel::modelWithContent(QStringLiteral("%1\n").arg(key), font,
                                      colorWithHexColorString("8F22E2")),
        VmAttrModel::modelWithContent(QString::fromUtf8(vmTexts::kShareInvitation), font,
                                      defaultPlaceholderColor()),
        VmAttrModel::modelWithContent(popupCore::GetDownloadUrl(), font, defaultPurpleColor()),
    });
}

}  // namespace

VmShareView::VmShareView(const QString& key)
    : key_(key),
      bgView_(new VmRoundedBgView(VmRoundedView::kAllCorners, 8)),
      titleLabel_(makePanelLabel(
          QStringLiteral("Send Velmora Key with someone you would like to share your server"),
          defaultFontWithSize(15), Qt::white, Qt::AlignLeft, bgView_)),
      contentBgView_(new QWidget(bgView_)),
      contentLabel_(new VmLinkTextView(contentBgView_)),
      copyBtn_(makePanelButton(QStringLiteral("Copy to send it"), bgView_)) {
    bgView_->setObjectName(QStringLiteral("bgView"));
    bgView_->setBackgroundColor(colorWithHexColorString(kPanelColor));
    bgView_->setImage(QStringLiteral("icon_cancel_white"));
    bgView_->cancelBlock = [this] { removeSelf(); };
    bgView_->resize(400, 330);

    const int titleBottom = placeWrappedLabel(titleLabel_, 20, 30, bgView_->width() - 40);
    contentBgView_->setObjectName(QStringLiteral("contentBgView"));
    vm_setBackgroundColor(contentBgView_, colorWithHexColorString("38373A"));
    // Centred in the panel: (400 - 360) / 2 = 20, which lines the box up with the title's left
    // edge.
    contentBgView_->setGeometry((bgView_->width() - kBoxWidth) / 2, titleBottom + 10, kBoxWidth,
                                kBoxHeight);

    contentLabel_->setObjectName(QStringLiteral("contentLabel"));
    contentLabel_->setOpensLinks(false);
    // The text can't be selected with mouse or keyboard, so the button is the way to copy it.
    contentLabel_->setTextInteractionFlags(Qt::NoTextInteraction);
    // The key and the link are single long words; they must wrap inside the box.
    contentLabel_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    contentLabel_->setAttributedText(shareAttributedText(key));
    // Inset by 10 at the left, top and right, while the height of 160 reaches the box's bottom
    // edge.
    contentLabel_->setGeometry(10, 10, kBoxWidth - 20, kBoxHeight - 10);
    addQrCode();

    // QRect::bottom() is top + height - 1, so the 1 gives the true edge before the gap of 20. A
    // box at y 70 ends at 240 and the button starts at 260.
    copyBtn_->setGeometry(20, contentBgView_->geometry().bottom() + 1 + 20, 180, 38);
    connect(copyBtn_, &QAbstractButton::clicked, this, &VmShareView::copyClick);
    addSubview(bgView_);
}

void VmShareView::addQrCode() {
    // The key's QR code floats at the top right of the text, which flows around it.
    const QSize area(kQrGapLeft + kQrSide, kQrSide + kQrGapBelow);
    // Drawn at device resolution, so that the modules stay sharp on a high-density screen.
    const int scale = std::max(1, qCeil(qApp->devicePixelRatio()));
    // At a pixel ratio of 1.25 the scale is rounded up to 2: a code of 200 pixels in a 220 x 208
    // image, starting 20 pixels from the left. The gaps are part of the image.
    qrCodeImage_ =
        VmQrCode(key_).toImage(kQrSide * scale, area * scale, QPoint(kQrGapLeft * scale, 0));
    // Without a code the text simply keeps the full width.
    if (qrCodeImage_.isNull()) return;
    // Brings the logical size back to 110 x 104, the size given to the image format below.
    qrCodeImage_.setDevicePixelRatio(scale);
    QTextDocument* document = contentLabel_->document();
    const QUrl name(QStringLiteral("vmqr:key"));
    // The name is only a lookup key within this document; the image format must carry the same one
    // to find the picture.
    document->addResource(QTextDocument::ImageResource, name, qrCodeImage_);
    QTextImageFormat image;
    image.setName(name.toString());
    image.setWidth(area.width());
    image.setHeight(area.height());
    // A new cursor stands at the start of the document, so the float is anchored to the first line
    // and the text runs beside it from the top.
    QTextCursor(document).insertImage(image, QTextFrameFormat::FloatRight);
}

QString VmShareView::shareText() const {
    return contentLabel_->attributedText().string();
}

void VmShareView::copyClick() {
    copyToPasteboard(shareText());
    showTip(QStringLiteral("Copy Success"));
}
