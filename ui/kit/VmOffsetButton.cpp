/*
 * Keeps one title and paints it centred, with no frame or background of its own. Both constructors
 * end in setAttributedTitle, which passes the text on to the button's text and accessible name and
 * asks for a new layout and repaint. Measuring, placing and painting all read the same stored
 * title.
 */
#include "kit/VmOffsetButton.h"

#include <QFontMetricsF>
#include <QPainter>

#include "kit/VmFont.h"
#include "kit/VmKeyboardAccess.h"

VmOffsetButton::VmOffsetButton(QWidget* parent)
    : VmOffsetButton(VmButtonTitle{QString(), defaultFont(), Qt::black}, parent) {}

VmOffsetButton::VmOffsetButton(const VmButtonTitle& title, QWidget* parent)
    : QAbstractButton(parent) {
    vm_makeKeyboardControl(this, title.text);
    setAttributedTitle(title);
}

void VmOffsetButton::setAttributedTitle(const VmButtonTitle& title) {
    // The name follows the title unless the owner gave another one ("Next" for "→"); a busy
    // button shows no title, yet a screen reader still hears what it is.
    const bool namedByTitle = accessibleName().isEmpty() || accessibleName() == title_.text;
    // Replaced only after the comparison above, which needs the old text to tell a name taken from
    // the title from one the owner gave.
    title_ = title;
    setText(title.text);
    if (namedByTitle && !title.text.isEmpty()) setAccessibleName(title.text);
    updateGeometry();
    update();
}

QRectF VmOffsetButton::titleRect() const {
    const QFontMetricsF metrics(title_.font);
    const qreal titleWidth = metrics.horizontalAdvance(title_.text);
    const qreal titleHeight = metrics.height();
    // A title wider than the button gets a negative x and overhangs both sides equally.
    return QRectF(width() / 2.0 - titleWidth / 2.0, height() / 2.0 - titleHeight / 2.0, titleWidth,
                  titleHeight);
}

QSize VmOffsetButton::sizeHint() const {
    const QFontMetricsF metrics(title_.font);
    // A title measuring 40.2 by 16.5 asks for 65 by 29.
    return QSize(qCeil(metrics.horizontalAdvance(title_.text)) + 24, qCeil(metrics.height()) + 12);
}

void VmOffsetButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintTitle(painter);
}

void VmOffsetButton::paintTitle(QPainter& painter) const {
    if (title_.text.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(title_.font);
    painter.setPen(title_.color);
    painter.drawText(titleRect(), Qt::AlignCenter | Qt::TextSingleLine, title_.text);
    painter.restore();
}
