/*
 * Shows a text as a QR code in a widget. The constructor encodes the text once into modules_ and
 * each paint reads that grid, so a resize only changes the scale. When encoding fails, size_ stays
 * 0 and paintEvent draws nothing.
 */
#include "popups/VmQrCodeView.h"

#include <qrencode.h>

#include <QPainter>
#include <memory>

VmQrCodeView::VmQrCodeView(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    const QByteArray bytes = text.toUtf8();
    // Medium error correction: survives a slightly blurred phone photo of the screen.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(bytes.size()),
                          reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    // libqrencode gives null for empty data and for data too long for a QR code. The grid is then
    // empty, and isDark, which has no range check, must not be called.
    if (!code) return;
    size_ = code->width;
    modules_.resize(static_cast<size_t>(size_) * static_cast<size_t>(size_));
    for (size_t i = 0; i < modules_.size(); ++i)
        modules_[i] = (code->data[i] & 1) != 0;
}

void VmQrCodeView::paintEvent(QPaintEvent*) {
    if (size_ == 0) return;
    QPainter painter(this);
    // The shorter edge sets the white square. For a 180 × 160 widget and 21 modules: side 160,
    // total 25, module 6, drawn 150, origin (15, 5), first module at (27, 17).
    const int side = std::min(width(), height());
    const int total = size_ + 2 * kQuietModules;
    // Whole pixels per module keep the edges sharp; the rest is white margin.
    const int module = std::max(1, side / total);
    const int drawn = module * total;
    const QPoint origin((width() - drawn) / 2, (height() - drawn) / 2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side), 4,
                            4);
    // Smoothing is only for the rounded corners; the modules are filled without it.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int y = 0; y < size_; ++y) {
        for (int x = 0; x < size_; ++x) {
            if (!isDark(x, y)) continue;
            painter.fillRect(origin.x() + (x + kQuietModules) * module,
                             origin.y() + (y + kQuietModules) * module, module, module,
                             QColor(0x1A, 0x1A, 0x1A));
        }
    }
}
