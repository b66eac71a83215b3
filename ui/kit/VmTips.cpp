/*
 * Builds a fixed-size message box once, in the constructor: a rounded background fills it and a
 * label with the message sits centred on top. There is no resize handling, so the geometry
 * computed here stays.
 */
#include "kit/VmTips.h"

#include <QLabel>

#include "kit/VmColor.h"
#include "kit/VmFont.h"
#include "kit/VmKeyboardAccess.h"
#include "kit/VmRoundedView.h"

VmTips::VmTips(const QString& message, QWidget* parent)
    : QWidget(parent),
      message_(message),
      bgView_(new VmRoundedView(VmRoundedView::kAllCorners, 8, this)),
      contentLabel_(new QLabel(message, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Comes before the background is placed, because rect() below must already be 255 by 44.
    setFixedSize(255, 44);
    vm_setAccessible(this, message, QAccessible::AlertMessage);
    bgView_->setObjectName(QStringLiteral("bgView"));
    bgView_->setGeometry(rect());
    bgView_->setBackgroundColor(colorWithHexColorString("8A4DEF"));
    contentLabel_->setObjectName(QStringLiteral("contentLabel"));
    // Font and wrapping are set before the size hint is read, since it depends on both.
    contentLabel_->setFont(defaultFontWithSize(16));
    contentLabel_->setAlignment(Qt::AlignCenter);
    contentLabel_->setWordWrap(true);
    QPalette colors = contentLabel_->palette();
    colors.setColor(QPalette::WindowText, defaultTextColor());
    contentLabel_->setPalette(colors);
    // Centred, at most 240 × 40.
    const QSize natural = contentLabel_->sizeHint().boundedTo(QSize(240, 40));
    // A label of 200 by 20 lands at 27, 12.
    contentLabel_->setGeometry((width() - natural.width()) / 2, (height() - natural.height()) / 2,
                               natural.width(), natural.height());
}
