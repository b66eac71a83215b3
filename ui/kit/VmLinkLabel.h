// A short text that is one link as a whole, drawn exactly as a VmLinkTextView draws it but
// without a text view: a text view (a scroll area with its viewport, scroll bars and text
// control) is made only once the text is pressed, selected from the menu or zoomed, and from
// then on it takes the mouse, the keyboard and the focus, so selecting, copying and the context
// menu behave as they always did. Until then hovering, clicks by keyboard and screen readers
// are answered here.
#pragma once

#include <QTextDocument>
#include <QWidget>

#include "kit/VmAttributedString.h"
#include "kit/VmKeyboardAccess.h"

class VmLinkTextView;

class VmLinkLabel : public QWidget, public VmKeyboardFocusParts {
    Q_OBJECT
  public:
    // As vmTextViewWithContent: the content in its attributes, linked as a whole to the URL
    // (percent-encoded for a URL query) and drawn in the link colour; a click opens it.
    VmLinkLabel(const QString& content, const QString& linkUrl,
                const VmTextAttributes& contentAttributes, const QColor& linkColor,
                QWidget* parent = nullptr);

    const VmAttributedString& attributedText() const { return text_; }
    // When on (the default), a clicked link value is opened with the system's default handler;
    // an owner that handles linkClicked itself turns it off.
    void setOpensLinks(bool opens) { opensLinks_ = opens; }
    bool opensLinks() const { return opensLinks_; }
    // The one link value.
    QStringList linkValues() const { return {linkValue_}; }
    // Acts as a click on the link with that value; false when it is not this link's.
    bool activateLink(const QString& value);
    // The text view once made; null until then.
    VmLinkTextView* textView() const { return textView_; }

    QSize sizeHint() const override;

    // One link is one keyboard stop: the ring goes round the whole text.
    QRect keyboardFocusRect() const override { return {}; }
    void enterKeyboardFocus(bool) override {}
    bool moveKeyboardFocus(bool) override { return false; }
    void activateKeyboardFocus() override { activateLink(linkValue_); }

  public slots:
    // The application menu's edit actions, which go to the focused text by name.
    void copy();
    void paste();
    void selectAll();

  signals:
    void linkClicked(const QString& value);

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    VmLinkTextView* makeTextView();
    // Hands an event of a press that began here to the text view made for it.
    void forward(QEvent* event);

    VmAttributedString text_;
    QString linkValue_;
    QColor linkColor_;
    bool opensLinks_ = true;
    QTextDocument document_;
    VmLinkTextView* textView_ = nullptr;
};
