/*
 * Paints a single line whose look comes from the attributes at index 0, with white and the
 * widget's own font as fallbacks. Painting, measuring and eliding all go through textFont(), so
 * they agree on the glyph widths.
 */
#include "kit/VmElidedLabel.h"

#include <QFontMetrics>
#include <QPainter>

VmElidedLabel::VmElidedLabel(const VmAttributedString& text, QWidget* parent)
    : QWidget(parent), text_(text) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void VmElidedLabel::setAttributedText(const VmAttributedString& text) {
    text_ = text;
    updateGeometry();
    update();
}

QFont VmElidedLabel::textFont() const {
    QFont font = text_.attributesAt(0).font.value_or(this->font());
    // Set in both directions, so an underline already in the run's font is cleared when the
    // attribute is absent.
    font.setUnderline(isUnderlined());
    return font;
}

QColor VmElidedLabel::textColor() const {
    return text_.attributesAt(0).color.value_or(QColor(Qt::white));
}

bool VmElidedLabel::isUnderlined() const {
    return text_.attributesAt(0).underline.value_or(false);
}

QString VmElidedLabel::displayedText() const {
    return QFontMetrics(textFont()).elidedText(text_.string(), Qt::ElideMiddle, width());
}

QSize VmElidedLabel::sizeHint() const {
    // Measured on the full text, so the hint does not depend on the current width.
    const QFontMetrics metrics(textFont());
    return {metrics.horizontalAdvance(text_.string()), metrics.height()};
}

void VmElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(textFont());
    painter.setPen(textColor());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, displayedText());
}
