// The window layer's fonts: one family (Inter when installed), four named weights.
// Sizes are in points, which the window layer draws as logical pixels.
#pragma once

#include <QFont>
#include <QString>

// Makes Inter the application font when it is installed; call once after QApplication exists.
void installApplicationFont();
// The family every kit font uses: Inter when installed, else the application's default.
QString systemFontFamily();

// The 0–15 weight scale of the original platform mapped onto Qt weights
// (3 → Light, 5 → Regular, 7 → Medium, 9 → Bold).
QFont::Weight fontWeightForScale(int weight);
QFont fontWithWeight(int weight, qreal size);

QFont defaultFontWithSize(qreal size);     // weight 5
QFont middleBoldFontWithSize(qreal size);  // weight 7
QFont boldFontWithSize(qreal size);        // weight 9
QFont thinFontWithSize(qreal size);        // weight 3
QFont defaultFont();                       // size 12
QFont thinFont();                          // size 12
// The plain and bold system font of a size, used in a few named places.
QFont systemFontOfSize(qreal size);
QFont boldSystemFontOfSize(qreal size);
