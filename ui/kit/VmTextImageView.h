// Hosts a text view, pinned to all four edges.
#pragma once

#include <QWidget>

class VmTextImageView : public QWidget {
    Q_OBJECT
  public:
    // Takes the text view as its child.
    explicit VmTextImageView(QWidget* textView, QWidget* parent = nullptr);

    QWidget* textView() const { return textView_; }
    QSize sizeHint() const override;

  private:
    QWidget* textView_;
};
