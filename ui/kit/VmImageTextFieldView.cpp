/*
 * Stacks a text field on a picture view, giving both the full area on each resize. The length
 * limit is forwarded to the field and the picture name to the image view, so neither is stored
 * here.
 */
#include "kit/VmImageTextFieldView.h"

#include "kit/VmImage.h"
#include "kit/VmTextField.h"

VmImageTextFieldView::VmImageTextFieldView(VmTextField* field, QWidget* parent)
    : QWidget(parent), imageBgView_(new VmImageView(QString(), this)), textField_(field) {
    imageBgView_->setObjectName(QStringLiteral("imageBgView"));
    imageBgView_->setScaling(VmImageView::Scaling::Stretch);
    textField_->setParent(this);
    // Keeps the field above the picture; show() is needed because setParent() hides a widget.
    textField_->raise();
    textField_->show();
}

void VmImageTextFieldView::setBackgroundImage(const QString& imageName) {
    imageBgView_->setImageName(imageName);
}

QString VmImageTextFieldView::backgroundImage() const {
    return imageBgView_->imageName();
}

void VmImageTextFieldView::setMaximumLength(qsizetype length) {
    textField_->setMaximumLength(length);
}

qsizetype VmImageTextFieldView::maximumLength() const {
    return textField_->maximumLength();
}

void VmImageTextFieldView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    imageBgView_->setGeometry(rect());
    textField_->setGeometry(rect());
}
