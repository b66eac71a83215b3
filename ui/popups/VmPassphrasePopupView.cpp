/*
 * Asks for a passphrase and hands it to confirmBlock after its own checks. The purpose decides the
 * shape: export adds a strength hint and a second field, while import leaves hintLabel_ and
 * repeatView_ null, so code that uses them must run on export only or test them first. The Confirm
 * button and Return in a field both lead to confirmClick, which shows an error or calls the
 * callback. The caller reports back through showError and setBusy.
 */
#include "popups/VmPassphrasePopupView.h"

#include <QLabel>
#include <QLineEdit>

#include "kit/VmColor.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmFont.h"
#include "kit/VmImageTextFieldView.h"
#include "kit/VmRoundedBgView.h"
#include "kit/VmTextField.h"
#include "popups/PopPanelParts.h"
#include "popups/VmInputingErrorView.h"

namespace {

VmTextField* fieldOf(VmInputingErrorView* view) {
    return view->inputingField()->textField();
}

// Hidden while typed, and never trimmed: a space is part of a passphrase.
VmInputingErrorView* makePassphraseView(const QString& title, QWidget* parent) {
    auto* view = new VmInputingErrorView(title, QStringLiteral("At least 10 characters"), parent);
    view->setMaximumLength(1024);
    fieldOf(view)->setEchoMode(QLineEdit::Password);
    return view;
}

// Counts Unicode code points, not the UTF-16 units of QString::size: an emoji stored as a
// surrogate pair has two units but counts as one. The hint and the check in confirmClick share
// this count, so they agree on the limit.
qsizetype characterCount(const QString& text) {
    return text.toUcs4().size();
}

}  // namespace

// Nine characters are too short, 10 to 15 are fair, 16 or more are strong. The first text spells
// out the 10, as do the fields' text and the error in confirmClick, so kMinimumCharacters cannot
// change alone.
QString VmPassphrasePopupView::strengthHint(qsizetype characters) {
    if (characters < kMinimumCharacters) return QStringLiteral("Too short: at least 10 characters");
    if (characters < 16) return QStringLiteral("Fair: longer is stronger");
    return QStringLiteral("Strong");
}

VmPassphrasePopupView::VmPassphrasePopupView(Purpose purpose)
    : purpose_(purpose),
      bgView_(new VmRoundedBgView(VmRoundedView::kAllCorners, 8)),
      passphraseView_(makePassphraseView(purpose == Purpose::Export
                                             ? QStringLiteral("Passphrase for the backup")
                                             : QStringLiteral("Passphrase of the backup"),
                                         bgView_)),
      cancelBtn_(makePanelButton(QStringLiteral("Cancel"), bgView_)),
      confirmBtn_(makePanelButton(QStringLiteral("Confirm"), bgView_)) {
    bgView_->setObjectName(QStringLiteral("bgView"));
    bgView_->setBackgroundColor(colorWithHexColorString(kPanelColor));
    bgView_->setImage(QStringLiteral("icon_cancel_white"));
    bgView_->cancelBlock = [this] { removeSelf(); };
    passphraseView_->setObjectName(QStringLiteral("passphraseView"));

    const int width = 340;
    passphraseView_->setGeometry(20, 30, width - 40, VmInputingErrorView::kHeight);
    // QRect::bottom is y + height - 1, so the 1 gives the first row below the field.
    int bottom = passphraseView_->geometry().bottom() + 1;
    if (purpose == Purpose::Export) {
        hintLabel_ = makePanelLabel(strengthHint(0), thinFontWithSize(12), defaultGrayColor(),
                                    Qt::AlignLeft, bgView_);
        hintLabel_->setObjectName(QStringLiteral("hintLabel"));
        hintLabel_->setGeometry(28, bottom + 4, width - 56, 16);
        repeatView_ = makePassphraseView(QStringLiteral("Passphrase again"), bgView_);
        repeatView_->setObjectName(QStringLiteral("repeatView"));
        repeatView_->setGeometry(20, bottom + 30, width - 40, VmInputingErrorView::kHeight);
        bottom = repeatView_->geometry().bottom() + 1;
        // textChanged also fires for text set by code, so the hint follows either way. updateHint
        // uses hintLabel_ unchecked and is therefore connected only in this branch.
        connect(fieldOf(passphraseView_), &QLineEdit::textChanged, this,
                &VmPassphrasePopupView::updateHint);
    }
    const int buttonsTop = bottom + 30;
    const int buttonWidth = (width - 3 * 20) / 2;
    cancelBtn_->setGeometry(20, buttonsTop, buttonWidth, 38);
    confirmBtn_->setGeometry(20 + buttonWidth + 20, buttonsTop, buttonWidth, 38);
    bgView_->resize(width, buttonsTop + 38 + 30);

    for (VmInputingErrorView* view : {passphraseView_, repeatView_}) {
        if (!view) continue;
        connect(fieldOf(view), &QLineEdit::returnPressed, this,
                &VmPassphrasePopupView::confirmClick);
        // Each field hides just its own error, and only on edits by the user.
        connect(fieldOf(view), &QLineEdit::textEdited, view, &VmInputingErrorView::hideError);
    }
    connect(cancelBtn_, &QAbstractButton::clicked, this, &PopView::removeSelf);
    connect(confirmBtn_, &QAbstractButton::clicked, this, &VmPassphrasePopupView::confirmClick);
    addSubview(bgView_);
}

void VmPassphrasePopupView::updateHint() {
    hintLabel_->setText(strengthHint(characterCount(fieldOf(passphraseView_)->text())));
}

void VmPassphrasePopupView::confirmClick() {
    // Return in a field arrives here without passing through the button, so the disabled state has
    // to be tested; without this a busy panel could start the work a second time.
    if (!confirmBtn_->isEnabled()) return;
    const QString passphrase = fieldOf(passphraseView_)->text();
    if (passphrase.isEmpty()) {
        passphraseView_->showError(QStringLiteral("Enter the passphrase."));
        return;
    }
    // On import a passphrase of any length passes as long as it is not empty.
    if (purpose_ == Purpose::Export) {
        if (characterCount(passphrase) < kMinimumCharacters) {
            passphraseView_->showError(
                QStringLiteral("The passphrase needs at least 10 characters."));
            return;
        }
        if (fieldOf(repeatView_)->text() != passphrase) {
            repeatView_->showError(QStringLiteral("The passphrases do not match."));
            return;
        }
    }
    if (confirmBlock) confirmBlock(passphrase, this);
}

void VmPassphrasePopupView::showError(const QString& text) {
    passphraseView_->showError(text);
}

// This holds back Return too, since confirmClick tests the button; Cancel keeps working.
void VmPassphrasePopupView::setBusy(bool busy) {
    confirmBtn_->setEnabled(!busy);
}

void VmPassphrasePopupView::showEvent(QShowEvent* event) {
    // The base handler runs first, so the focus set here comes after whatever it does.
    PopView::showEvent(event);
    fieldOf(passphraseView_)->setFocus();
}
