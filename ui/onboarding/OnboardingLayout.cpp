/*
 * Measures widgets at a given width and resizes a screen to the height its content needs, never
 * below its minimum height.
 */
#include "onboarding/OnboardingLayout.h"

#include <algorithm>

int heightAtWidth(const QWidget* view, int width) {
    if (view->hasHeightForWidth()) {
        const int height = view->heightForWidth(width);
        // A negative height means the widget has no answer for this width, so the size hint
        // decides.
        if (height >= 0) return height;
    }
    return view->sizeHint().height();
}

void fitHeightToContent(QWidget* screen) {
    const int width = screen->width() > 0 ? screen->width() : 540;
    const int height = std::max(screen->minimumHeight(), screen->heightForWidth(width));
    if (screen->height() != height) screen->resize(width, height);
    screen->updateGeometry();
}

QSize naturalSize(const QWidget* view) {
    return view->sizeHint().expandedTo(view->minimumSizeHint());
}
