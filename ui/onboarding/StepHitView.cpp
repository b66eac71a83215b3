/*
 * Shows one instruction as a number picture with wrapping text to its right; the bold pieces are
 * styled once, at construction, and the height follows the wrapped text.
 */
#include "onboarding/StepHitView.h"

#include <QLabel>

#include "kit/VmAttributedString.h"
#include "kit/VmFont.h"
#include "kit/VmImage.h"
#include "kit/VmLabels.h"

namespace {

VmAttributedString hitText(const QString& text, const QStringList& boldPieces) {
    QList<std::pair<QString, VmTextAttributes>> bold;
    for (const QString& piece : boldPieces)
        bold.append({piece, VmTextAttributes{boldFontWithSize(12), {}, {}, {}}});
    return attributedTextWithAttributes(
        text, VmTextAttributes{thinFontWithSize(12), QColor(Qt::white), {}, {}}, bold);
}

}  // namespace

StepHitView::StepHitView(long step, const QString& text, const QStringList& boldPieces,
                         QWidget* parent)
    : QWidget(parent),
      hitNumberView_(new VmImageView(QString::asprintf("icon_stepHit_%ld", step), this)),
      textField_(vm_wrappingLabelWithAttriValue(hitText(text, boldPieces), this)) {
    hitNumberView_->setObjectName(QStringLiteral("hitNumberView"));
    textField_->setObjectName(QStringLiteral("textField"));
    textField_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

// The text starts at 14 + 8 = 22, so a width of 230 leaves it 208. The picture's 14 is the least
// height, and widths below 22 are clamped to zero for the text.
int StepHitView::heightForWidth(int width) const {
    return std::max(kPicture, textField_->heightForWidth(std::max(0, width - kTextLeft)));
}

void StepHitView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    hitNumberView_->setGeometry(0, 0, kPicture, kPicture);
    textField_->setGeometry(kTextLeft, 0, std::max(0, width() - kTextLeft), height());
}
