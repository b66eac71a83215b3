/*
 * Shows one input filled with the current name. Cancel and the panel's cancelBlock lead to
 * removeSelf; Confirm and Enter lead to confirmBlock. The name is neither checked nor saved here:
 * the callback reads it from the input view, can show an error there and closes the panel itself
 * when done.
 */
#include "popups/VmRenamePopupView.h"

#include "kit/VmColor.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmImageTextFieldView.h"
#include "kit/VmRoundedBgView.h"
#include "kit/VmTextField.h"
#include "popups/PopPanelParts.h"
#include "popups/VmInputingErrorView.h"

// text_ keeps the name as it was given; typing in the field does not change it.
VmRenamePopupView::VmRenamePopupView(const QString& text)
    : text_(text),
      bgView_(new VmRoundedBgView(VmRoundedView::kAllCorners, 8)),
      renameView_(new VmInputingErrorView(QStringLiteral("Rename"),
                                          QStringLiteral("Name the server easy for you to manage"),
                                          bgView_)),
      cancelBtn_(makePanelButton(QStringLiteral("Cancel"), bgView_)),
      confirmBtn_(makePanelButton(QStringLiteral("Confirm"), bgView_)) {
    bgView_->setObjectName(QStringLiteral("bgView"));
    bgView_->setBackgroundColor(colorWithHexColorString(kPanelColor));
    bgView_->setImage(QStringLiteral("icon_cancel_white"));
    bgView_->cancelBlock = [this] { removeSelf(); };
    bgView_->resize(340, 232);

    renameView_->setObjectName(QStringLiteral("renameView"));
    // The limit is set before the name is filled in, so that it is in force for that text too.
    renameView_->setMaximumLength(128);
    renameView_->setFieldContent(text);
    const int width = bgView_->width();
    renameView_->setGeometry(20, 30, width - 40, VmInputingErrorView::kHeight);
    // bottom() is the last row inside the field, so the 1 steps out of it and the 30 is the gap.
    const int buttonsTop = renameView_->geometry().bottom() + 1 + 30;
    const int buttonWidth = (width - 3 * 20) / 2;
    cancelBtn_->setGeometry(20, buttonsTop, buttonWidth, 38);
    confirmBtn_->setGeometry(20 + buttonWidth + 20, buttonsTop, buttonWidth, 38);

    connect(cancelBtn_, &QAbstractButton::clicked, this, &PopView::removeSelf);
    // Enter gets here through the button's click(), which does nothing while the button is
    // disabled, so disabling Confirm blocks both ways.
    connect(confirmBtn_, &QAbstractButton::clicked, this, [this] {
        if (confirmBlock) confirmBlock(renameView_, this);
    });
    // Enter in the field confirms, as the Confirm button does.
    connect(renameView_->inputingField()->textField(), &QLineEdit::returnPressed, confirmBtn_,
            &QAbstractButton::click);
    addSubview(bgView_);
}

void VmRenamePopupView::showEvent(QShowEvent* event) {
    // The base handler goes first, so that the field's focus is set last.
    PopView::showEvent(event);
    // Typing can start at once.
    renameView_->inputingField()->textField()->setFocus();
}
