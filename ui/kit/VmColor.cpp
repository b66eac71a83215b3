#include "kit/VmColor.h"

#include <algorithm>

namespace {

int hexDigitValue(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
}

}  // namespace

QColor colorWithHexColorString(const QString& hex) {
    // Read as a number scanner does: leading white space skipped, then the hex digits that
    // follow; a value too large for 32 bits saturates at 0xFFFFFFFF.
    constexpr quint64 kMax = 0xFFFFFFFFull;
    int pos = 0;
    while (pos < hex.size() && hex[pos].isSpace())
        ++pos;
    quint64 value = 0;
    bool anyDigit = false;
    for (; pos < hex.size(); ++pos) {
        const int digit = hexDigitValue(hex[pos]);
        if (digit < 0) break;
        anyDigit = true;
        value = std::min(kMax, (value << 4) | static_cast<quint64>(digit));
    }
    if (!anyDigit) return QColor(0, 0, 0);
    return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

QColor defaultPlaceholderColor() {
    return colorWithHexColorString("999999");
}
QColor defaultGrayColor() {
    return colorWithHexColorString("CCCCCC");
}
QColor defaultPurpleColor() {
    return colorWithHexColorString("A066FF");
}
QColor defaultTextColor() {
    return colorWithHexColorString("1A1A1A");
}
QColor defaultYellowColor() {
    return colorWithHexColorString("FBD858");
}
