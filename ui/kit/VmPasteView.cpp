/*
 * Places a text label and a copy button by hand inside a dark box. The height asked for and the
 * label's real geometry both come from textWidth and the same rounded insets, so the text wraps as
 * it was measured.
 */
#include "kit/VmPasteView.h"

#include <QAbstractButton>
#include <cmath>

#include "kit/VmButtons.h"
#include "kit/VmColor.h"
#include "kit/VmDocumentLabel.h"
#include "kit/VmShared.h"
#include "kit/VmViewExtensions.h"

VmPasteView::VmPasteView(const VmAttributedString& content, const VmInsets& insets, QWidget* parent)
    : QWidget(parent),
      insets_(insets),
      contentLabel_(new VmDocumentLabel(content, this)),
      cpBtn_(new VmImageButton(QStringLiteral("icon_step2_copy"), this)) {
    setObjectName(QStringLiteral("VmPasteView"));
    vm_setBackgroundColor(this, colorWithHexColorString("38373A"));
    contentLabel_->setObjectName(QStringLiteral("contentLabel"));
    cpBtn_->setObjectName(QStringLiteral("CpBtn"));
    cpBtn_->setCursor(Qt::PointingHandCursor);
    connect(cpBtn_, &QAbstractButton::clicked, this, [this] {
        // Read from the label at click time, so text set later by updateInfo is what gets copied.
        copyToPasteboard(contentLabel_->plainText());
        showTip(QStringLiteral("Copy successfully"));
    });
}

void VmPasteView::updateInfo(const VmAttributedString& content) {
    contentLabel_->setAttributedText(content);
    updateGeometry();
    // New text need not change the box's size, so the children are placed again here; the null
    // event skips the base handler.
    if (width() > 0) resizeEvent(nullptr);
}

// The right inset is added, so a negative one leaves a gap before the button: width 300 with left
// 12 and right -8 gives 268 - 12 = 256.
int VmPasteView::textWidth(int width) const {
    const int trailing = width - kButton + static_cast<int>(std::lround(insets_.right));
    return std::max(0, trailing - static_cast<int>(std::lround(insets_.left)));
}

int VmPasteView::heightForWidth(int width) const {
    return static_cast<int>(std::lround(insets_.top + insets_.bottom)) +
           contentLabel_->heightForWidth(textWidth(width));
}

void VmPasteView::resizeEvent(QResizeEvent* event) {
    if (event) QWidget::resizeEvent(event);
    contentLabel_->setGeometry(
        static_cast<int>(std::lround(insets_.left)), static_cast<int>(std::lround(insets_.top)),
        textWidth(width()),
        std::max(0, height() - static_cast<int>(std::lround(insets_.top + insets_.bottom))));
    cpBtn_->setGeometry(width() - kButton, height() - kButton, kButton, kButton);
}
