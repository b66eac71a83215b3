// A plain view whose origin is its top-left corner (as every Qt widget's is).
#pragma once

#include <QWidget>

class VmFlipView : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;
};
