// Ready-made pieces the screens share: separator, card, warning row, bullet row.
#pragma once

#include <QWidget>

class QLabel;
class VmRoundedView;

// 0.5 high, colour D8D8D8 (the caller gives the width).
QWidget* makeSeparatorLine(QWidget* parent = nullptr);
// All corners rounded with radius 4, clipped, colour 2D2B32.
VmRoundedView* makeCardView(QWidget* parent = nullptr);
// The alert picture (12 × 12) at the top-left, then the wrapping warning text 4 after it.
QWidget* makeWarningRow(const QString& text, QWidget* parent = nullptr);
// A 6 × 6 yellow dot 5 from the top, then the text in bold 12 white 4 after it.
QWidget* makeBulletRow(const QString& text, QWidget* parent = nullptr);
