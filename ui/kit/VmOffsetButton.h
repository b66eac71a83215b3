// A button that draws only its title, at the title's natural size, centred in the button.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

// A one-style button title: text, font and colour.
struct VmButtonTitle {
    QString text;
    QFont font;
    QColor color;
};

class VmOffsetButton : public QAbstractButton {
    Q_OBJECT
  public:
    explicit VmOffsetButton(QWidget* parent = nullptr);
    VmOffsetButton(const VmButtonTitle& title, QWidget* parent = nullptr);

    void setAttributedTitle(const VmButtonTitle& title);
    const VmButtonTitle& attributedTitle() const { return title_; }
    // The rectangle the title is drawn in: its natural size, centred in the button.
    QRectF titleRect() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void paintTitle(QPainter& painter) const;

  private:
    VmButtonTitle title_;
};
