// The window layer's palette. Every other colour is written as a six-digit hex
// string where it is used and made with colorWithHexColorString.
#pragma once

#include <QColor>
#include <QString>

// Reads the leading hexadecimal digits as 0xRRGGBB; a missing or unreadable text is black.
QColor colorWithHexColorString(const QString& hex);

QColor defaultPlaceholderColor();  // 999999
QColor defaultGrayColor();         // CCCCCC
QColor defaultPurpleColor();       // A066FF
QColor defaultTextColor();         // 1A1A1A
QColor defaultYellowColor();       // FBD858
