/*
 * Builds the kit's fonts from one family and a numeric weight scale. The named helpers fix a
 * weight and go through fontWithWeight(), which joins the family, the mapped weight and a pixel
 * size.
 */
#include "kit/VmFont.h"

#include <QApplication>
#include <QFontDatabase>

namespace {

constexpr const char* kPreferredFamily = "Inter";

}  // namespace

QString systemFontFamily() {
    // Decided on the first call and kept for the process, so a later change of the application
    // font has no effect here.
    static const QString family = QFontDatabase::hasFamily(kPreferredFamily)
                                      ? QString(kPreferredFamily)
                                      : QApplication::font().family();
    return family;
}

void installApplicationFont() {
    if (!QFontDatabase::hasFamily(kPreferredFamily)) return;
    // Starts from the current font so that its size and other settings survive.
    QFont font = QApplication::font();
    font.setFamily(kPreferredFamily);
    QApplication::setFont(font);
}

QFont::Weight fontWeightForScale(int weight) {
    if (weight <= 2) return QFont::Thin;
    if (weight <= 4) return QFont::Light;
    if (weight <= 6) return QFont::Normal;
    if (weight <= 8) return QFont::Medium;
    if (weight <= 11) return QFont::Bold;
    return QFont::Black;
}

QFont fontWithWeight(int weight, qreal size) {
    QFont font(systemFontFamily());
    font.setWeight(fontWeightForScale(weight));
    // Qt wants a pixel size above zero: 0.3 rounds to 0 and becomes 1.
    font.setPixelSize(std::max(1, qRound(size)));
    return font;
}

QFont defaultFontWithSize(qreal size) {
    return fontWithWeight(5, size);
}
QFont middleBoldFontWithSize(qreal size) {
    return fontWithWeight(7, size);
}
QFont boldFontWithSize(qreal size) {
    return fontWithWeight(9, size);
}
QFont thinFontWithSize(qreal size) {
    return fontWithWeight(3, size);
}
QFont defaultFont() {
    return defaultFontWithSize(12);
}
QFont thinFont() {
    return thinFontWithSize(12);
}
QFont systemFontOfSize(qreal size) {
    return fontWithWeight(5, size);
}
QFont boldSystemFontOfSize(qreal size) {
    return fontWithWeight(9, size);
}
