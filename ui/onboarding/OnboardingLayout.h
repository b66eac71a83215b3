// Small layout helpers shared by the onboarding screens, which place their parts by hand
// (top-left origin) and report their height for a given width.
#pragma once

#include <QWidget>

// The view's height when laid out at `width`: its height-for-width when it has one, else its
// preferred height.
int heightAtWidth(const QWidget* view, int width);
// Gives a screen the height its content needs at its current width (a screen's height follows
// its content: the guide grows when a taller step is shown).
void fitHeightToContent(QWidget* screen);
// The preferred size of a one-line label or picture.
QSize naturalSize(const QWidget* view);
