// A one-line label drawing styled text (font, colour, underline of its first character)
// vertically centred, with the middle of an over-long text replaced by an ellipsis.
#pragma once

#include <QWidget>

#include "kit/VmAttributedString.h"

class VmElidedLabel : public QWidget {
    Q_OBJECT
  public:
    explicit VmElidedLabel(const VmAttributedString& text = {}, QWidget* parent = nullptr);

    void setAttributedText(const VmAttributedString& text);
    const VmAttributedString& attributedText() const { return text_; }
    QString text() const { return text_.string(); }
    // What is drawn at the current width.
    QString displayedText() const;
    QFont textFont() const;
    QColor textColor() const;
    bool isUnderlined() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    VmAttributedString text_;
};
