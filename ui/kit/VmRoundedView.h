// A view filled with one colour inside a path whose chosen corners are rounded.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QWidget>

class VmRoundedView : public QWidget {
    Q_OBJECT
  public:
    // Corner mask bits.
    static constexpr unsigned kTopLeft = 1;
    static constexpr unsigned kTopRight = 2;
    static constexpr unsigned kBottomLeft = 4;
    static constexpr unsigned kBottomRight = 8;
    static constexpr unsigned kAllCorners = 15;

    VmRoundedView(unsigned corner, qreal radius, QWidget* parent = nullptr);

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return backgroundColor_; }
    void setCorner(unsigned corner);
    unsigned corner() const { return corner_; }
    void setRadius(qreal radius);
    qreal radius() const { return radius_; }
    // Cuts subviews to the rounded path as well.
    void setClipsToBounds(bool clips);

    QPainterPath roundedPath() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void updateMask();

    QColor backgroundColor_ = Qt::white;
    unsigned corner_;
    qreal radius_;
    bool clips_ = false;
};
