/*
 * Paints a rounded track and, over it, a yellow fill whose width is the stored share of the
 * widget's width.
 */
#include "update/VmUpdateProgressBar.h"

#include <QPainter>
#include <algorithm>

#include "kit/VmColor.h"

VmUpdateProgressBar::VmUpdateProgressBar(QWidget* parent) : QWidget(parent) {}

void VmUpdateProgressBar::setFraction(double fraction) {
    // A negative share becomes exactly -1 and one above 1 is cut to 1: 1.2 fills the bar, -0.3
    // leaves the bare track.
    fraction_ = fraction < 0 ? -1.0 : std::min(fraction, 1.0);
    update();
}

void VmUpdateProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = height() / 2.0;
    painter.setBrush(colorWithHexColorString(QStringLiteral("38373A")));
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    if (fraction_ <= 0) return;
    painter.setBrush(defaultYellowColor());
    painter.drawRoundedRect(QRectF(0, 0, width() * fraction_, height()), radius, radius);
}
