// Pictures compiled into the program, looked up by the names the screens use
// ("icon_step3_alert"), and a view that draws one.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class QSvgRenderer;

// Resource path of a picture (".svg" preferred, then ".png"); empty when there is none.
QString vmImagePath(const QString& name);
// The picture drawn at the given size (its own size when empty); null when missing.
QPixmap vmImageNamed(const QString& name, QSize size = {}, qreal devicePixelRatio = 1.0);
// The picture's own size; empty when missing.
QSize vmImageSize(const QString& name);

// Draws a named picture. A missing picture draws nothing.
class VmImageView : public QWidget {
    Q_OBJECT
  public:
    enum class Scaling { Stretch, ProportionallyDown, None };

    explicit VmImageView(const QString& imageName = {}, QWidget* parent = nullptr);

    void setImageName(const QString& name);
    QString imageName() const { return imageName_; }
    void setScaling(Scaling scaling);
    Scaling scaling() const { return scaling_; }
    // Clockwise rotation about the view's centre, in degrees.
    void setRotationDegrees(qreal degrees);
    qreal rotationDegrees() const { return rotationDegrees_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString imageName_;
    QSvgRenderer* renderer_ = nullptr;  // owned as a child; null for raster pictures
    QPixmap raster_;
    Scaling scaling_ = Scaling::Stretch;
    qreal rotationDegrees_ = 0;
};
