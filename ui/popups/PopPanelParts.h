// Pieces the panels share: the yellow panel button and wrapped-label placement.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;
class VmDefaultButton;

// The panel background colour.
inline constexpr const char* kPanelColor = "222026";

// A yellow button with the title in the default font 16 and the default text colour.
VmDefaultButton* makePanelButton(const QString& title, QWidget* parent);
// A label for white panel text.
QLabel* makePanelLabel(const QString& text, const QFont& font, const QColor& color,
                       Qt::Alignment alignment, QWidget* parent);
// Puts the label at (x, top), `width` wide and as high as its text needs; returns its bottom.
int placeWrappedLabel(QLabel* label, int x, int top, int width);
