// The application's style: the platform's own, except that the toolbar and menu bar overflow
// arrows are read from Qt's pictures when first drawn instead of when asked for. Every menu bar
// asks for one as it is made, and the program's first picture read loads every image-format
// plugin (some milliseconds before the first frame) for a button that shows only when the
// menus do not fit.
#pragma once

#include <QProxyStyle>

class VmApplicationStyle : public QProxyStyle {
  public:
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                       const QWidget* widget) const override;
};

// Makes it the application's style; call once the application object exists, before the first
// widget.
void installApplicationStyle();
