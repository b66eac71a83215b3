// A non-editable, wrapping text drawn from styled text: unlike a plain label it can break
// long tokens (an address, a command) anywhere and keep a fixed line spacing.
#pragma once

#include <QTextOption>
#include <QWidget>

#include "kit/VmAttributedString.h"

class QTextDocument;

class VmDocumentLabel : public QWidget {
    Q_OBJECT
  public:
    explicit VmDocumentLabel(const VmAttributedString& text = {}, QWidget* parent = nullptr);

    void setAttributedText(const VmAttributedString& text);
    const VmAttributedString& attributedText() const { return text_; }
    QString plainText() const { return text_.string(); }

    // Where lines may break; at word boundaries or anywhere by default.
    void setWrapMode(QTextOption::WrapMode mode);
    // Extra space between lines (0: the font's own spacing).
    void setLineSpacing(qreal spacing);
    // Distance between tab stops (0: the document's default).
    void setTabStopDistance(qreal distance);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void rebuild();

    VmAttributedString text_;
    QTextOption::WrapMode wrapMode_ = QTextOption::WrapAtWordBoundaryOrAnywhere;
    qreal lineSpacing_ = 0;
    qreal tabStopDistance_ = 0;
    QTextDocument* document_;  // child
};
