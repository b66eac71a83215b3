#include "popups/VmQrCode.h"

#include <dlfcn.h>
#include <qrencode.h>

#include <QPainter>
#include <memory>

namespace {

// libqrencode, opened by the first code made (and kept): linked, it was loaded and bound at
// every launch for a panel that few launches open.
struct QrEncoder {
    decltype(&QRcode_encodeData) encodeData = nullptr;
    decltype(&QRcode_free) free = nullptr;
};

const QrEncoder* openQrEncoder() {
    static const QrEncoder encoder = [] {
        QrEncoder found;
        if (void* handle = dlopen("libqrencode.so.4", RTLD_NOW | RTLD_LOCAL)) {
            found.encodeData =
                reinterpret_cast<decltype(found.encodeData)>(dlsym(handle, "QRcode_encodeData"));
            found.free = reinterpret_cast<decltype(found.free)>(dlsym(handle, "QRcode_free"));
        }
        return found;
    }();
    return encoder.encodeData && encoder.free ? &encoder : nullptr;
}

}  // namespace

VmQrCode::VmQrCode(const QString& text) {
    const QrEncoder* encoder = openQrEncoder();
    if (!encoder) return;
    const QByteArray bytes = text.toUtf8();
    // Medium error correction: survives a slightly blurred phone photo of the screen.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        encoder->encodeData(static_cast<int>(bytes.size()),
                            reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                            QR_ECLEVEL_M),
        encoder->free);
    if (!code) return;
    size_ = code->width;
    modules_.resize(static_cast<size_t>(size_) * static_cast<size_t>(size_));
    for (size_t i = 0; i < modules_.size(); ++i)
        modules_[i] = (code->data[i] & 1) != 0;
}

QImage VmQrCode::toImage(int side, QSize imageSize, QPoint at) const {
    if (size_ == 0 || side <= 0) return {};
    QImage image(imageSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so they are cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(at, QSizeF(side, side)), 4, 4);
    painter.setRenderHint(QPainter::Antialiasing, false);

    // With 29 modules and a side of 200: total 33, module 200 / 33 = 6, drawn 198, origin 1 pixel
    // inside the square, first module 1 + 2 * 6 = 13 pixels in.
    const int total = size_ + 2 * kQuietModules;
    // Whole pixels per module keep the edges sharp; the rest is white margin.
    const int module = std::max(1, side / total);
    const int drawn = module * total;
    const QPoint origin = at + QPoint((side - drawn) / 2, (side - drawn) / 2);
    for (int y = 0; y < size_; ++y) {
        for (int x = 0; x < size_; ++x) {
            if (!isDark(x, y)) continue;
            painter.fillRect(origin.x() + (x + kQuietModules) * module,
                             origin.y() + (y + kQuietModules) * module, module, module,
                             QColor(0x1A, 0x1A, 0x1A));
        }
    }
    return image;
}
