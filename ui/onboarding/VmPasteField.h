// The paste field of step 3: an editable, borderless, multi-line text that wraps anywhere
// (the server key is one long token), with the text at the top, a wrapping placeholder and a
// white insertion point. Qt's single-line field cannot wrap, hence this plain-text editor.
#pragma once

#include <QPlainTextEdit>

class VmPasteField : public QPlainTextEdit {
    Q_OBJECT
  public:
    VmPasteField(const QFont& font, const QColor& textColor, const QString& placeholder,
                 QWidget* parent = nullptr);

    // The text exactly as typed.
    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }
    QString placeholder() const { return placeholder_; }

  signals:
    // Enter or Return without modifiers, which the field does not turn into a line break.
    void returnPressed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void restartBlink();

    QString placeholder_;
    int blinkTimer_ = 0;
    bool cursorShown_ = false;
};
