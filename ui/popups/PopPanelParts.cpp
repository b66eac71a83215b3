/*
 * Builds the panels' shared button and wrapping label, and stacks labels by returning the y at
 * which the next piece can start.
 */
#include "popups/PopPanelParts.h"

#include <QLabel>

#include "kit/VmColor.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmFont.h"
#include "kit/VmLabels.h"

VmDefaultButton* makePanelButton(const QString& title, QWidget* parent) {
    return new VmDefaultButton(title, VmDefaultButton::kYellow, defaultFontWithSize(16),
                               defaultTextColor(), parent);
}

QLabel* makePanelLabel(const QString& text, const QFont& font, const QColor& color,
                       Qt::Alignment alignment, QWidget* parent) {
    QLabel* label = fieldWithValue(text, font, color, QColor(), alignment | Qt::AlignTop, parent);
    label->setWordWrap(true);
    return label;
}

int placeWrappedLabel(QLabel* label, int x, int top, int width) {
    // An empty label takes no height, so what follows closes up: from top 60, text 34 high returns
    // 94, empty text returns 60.
    const int height = label->text().isEmpty() ? 0 : label->heightForWidth(width);
    label->setGeometry(x, top, width, std::max(0, height));
    return top + std::max(0, height);
}
