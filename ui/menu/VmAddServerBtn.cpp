/*
 * Stacks an icon and a caption on a picture button that fills the widget, and turns a click
 * anywhere on it into a call of the addServer callback. Positions are worked out again on each
 * resize.
 */
#include "menu/VmAddServerBtn.h"

#include <QLabel>

#include "kit/VmButtons.h"
#include "kit/VmColor.h"
#include "kit/VmFont.h"
#include "kit/VmImage.h"
#include "kit/VmLabels.h"

VmAddServerBtn::VmAddServerBtn(QWidget* parent)
    : QWidget(parent),
      bgBtn_(new VmImageButton(QStringLiteral("img_server_add"), this)),
      addImg_(new VmImageView(QStringLiteral("icon_menu_add"), this)),
      addLabel_(fieldWithValue(QStringLiteral("Add new provider nodes"), defaultFontWithSize(14),
                               colorWithHexColorString("A066FF"), QColor(), Qt::AlignCenter,
                               this)) {
    setObjectName(QStringLiteral("VmAddServerBtn"));
    bgBtn_->setObjectName(QStringLiteral("bgBtn"));
    addImg_->setObjectName(QStringLiteral("addImg"));
    addLabel_->setObjectName(QStringLiteral("addLabel"));
    bgBtn_->setImageScaling(VmImageView::Scaling::Stretch);
    bgBtn_->setBordered(false);
    bgBtn_->setCursor(Qt::PointingHandCursor);
    // The button itself shows only a picture, so screen readers get the caption's text as its
    // name.
    bgBtn_->setAccessibleName(addLabel_->text());
    // The picture and the caption lie on the button; clicks on them are the button's.
    addImg_->setAttribute(Qt::WA_TransparentForMouseEvents);
    addLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(bgBtn_, &QAbstractButton::clicked, this, &VmAddServerBtn::addSever);
}

void VmAddServerBtn::addSever() {
    // An unset callback makes the click do nothing.
    if (addServer) addServer();
}

void VmAddServerBtn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    bgBtn_->setGeometry(rect());
    // Centred vertically: at a height of 44 the icon's top is (44 - 20) / 2 = 12.
    addImg_->setGeometry(10, (height() - 20) / 2, 20, 20);
    const QSize label = addLabel_->sizeHint();
    // QRect::right() is the last pixel inside, 29 here, so the 1 steps past the icon and the 5 is
    // the gap: the caption starts at 35.
    addLabel_->setGeometry(addImg_->geometry().right() + 1 + 5, (height() - label.height()) / 2,
                           label.width(), label.height());
}
