// Shows a single-line field's over-long text with its middle elided while the field is not
// being edited (Qt's line edit scrolls instead). It lies over the field and lets every click
// through; while the field has focus, or the text fits, it is hidden.
#pragma once

#include <QWidget>

class QLineEdit;

class VmMiddleElidedText : public QWidget {
    Q_OBJECT
  public:
    // Laid over `field` as its child.
    explicit VmMiddleElidedText(QLineEdit* field);

    // The text shown while the field is not being edited (empty when the field shows itself).
    QString shownText() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect textArea() const;
    void refresh();

    QLineEdit* field_;  // parent
};
