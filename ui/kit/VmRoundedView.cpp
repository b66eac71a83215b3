/*
 * Builds one outline from the corner bits, the radius and the current size, and uses it twice: to
 * fill the background and, when clipping is on, to mask the widget. A change of corners, radius,
 * clipping or size must therefore go through updateMask, while a colour change only needs a
 * repaint.
 */
#include "kit/VmRoundedView.h"

#include <QPainter>

VmRoundedView::VmRoundedView(unsigned corner, qreal radius, QWidget* parent)
    : QWidget(parent), corner_(corner), radius_(radius) {
    // Leaves the area outside the rounded corners see-through, since paintEvent fills only the
    // path.
    setAttribute(Qt::WA_TranslucentBackground);
}

void VmRoundedView::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    update();
}

void VmRoundedView::setCorner(unsigned corner) {
    corner_ = corner;
    updateMask();
    update();
}

void VmRoundedView::setRadius(qreal radius) {
    radius_ = radius;
    updateMask();
    update();
}

void VmRoundedView::setClipsToBounds(bool clips) {
    clips_ = clips;
    updateMask();
}

QPainterPath VmRoundedView::roundedPath() const {
    // Walk the edges from the middle of the bottom edge, arcing through each corner whose bit
    // is set (the bits name corners as seen on screen).
    const QRectF box(rect());
    // Keeps two arcs on one side from overlapping: a 100 by 20 box with radius 15 gets arcs of
    // radius 10.
    const qreal limit = std::min(box.width(), box.height()) / 2;
    auto radiusFor = [&](unsigned bit) { return (corner_ & bit) ? std::min(radius_, limit) : 0.0; };
    const qreal bottomLeft = radiusFor(kBottomLeft);
    const qreal topLeft = radiusFor(kTopLeft);
    const qreal topRight = radiusFor(kTopRight);
    const qreal bottomRight = radiusFor(kBottomRight);

    QPainterPath path;
    path.moveTo(box.center().x(), box.bottom());
    path.lineTo(box.left() + bottomLeft, box.bottom());
    // Qt counts angles counter-clockwise from three o'clock, so 270 with a sweep of -90 runs from
    // the bottom to the left. With a radius of 0 the rectangle is null, arcTo adds nothing and the
    // corner stays square.
    path.arcTo(QRectF(box.left(), box.bottom() - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft),
               270, -90);
    path.lineTo(box.left(), box.top() + topLeft);
    path.arcTo(QRectF(box.left(), box.top(), 2 * topLeft, 2 * topLeft), 180, -90);
    path.lineTo(box.right() - topRight, box.top());
    path.arcTo(QRectF(box.right() - 2 * topRight, box.top(), 2 * topRight, 2 * topRight), 90, -90);
    path.lineTo(box.right(), box.bottom() - bottomRight);
    path.arcTo(QRectF(box.right() - 2 * bottomRight, box.bottom() - 2 * bottomRight,
                      2 * bottomRight, 2 * bottomRight),
               0, -90);
    path.closeSubpath();
    return path;
}

void VmRoundedView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedPath(), backgroundColor_);
}

void VmRoundedView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateMask();
}

void VmRoundedView::updateMask() {
    if (!clips_) {
        clearMask();
        return;
    }
    // A mask works in whole pixels, so clipped edges are stepped where the painted fill is smooth.
    setMask(QRegion(roundedPath().toFillPolygon().toPolygon()));
}
