// A text field drawn over a stretched background picture.
#pragma once

#include <QWidget>

class VmImageView;
class VmTextField;

class VmImageTextFieldView : public QWidget {
    Q_OBJECT
  public:
    // Takes the field as its child; it fills the view above the picture.
    explicit VmImageTextFieldView(VmTextField* field, QWidget* parent = nullptr);

    void setBackgroundImage(const QString& imageName);
    QString backgroundImage() const;
    void setMaximumLength(qsizetype length);
    qsizetype maximumLength() const;

    VmTextField* textField() const { return textField_; }
    VmImageView* imageBgView() const { return imageBgView_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    VmImageView* imageBgView_;  // child
    VmTextField* textField_;    // child
};
