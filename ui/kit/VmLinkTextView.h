// A non-editable text view with clickable link ranges, clear background and no focus ring.
#pragma once

#include <QTextBrowser>

#include "kit/VmAttributedString.h"
#include "kit/VmKeyboardAccess.h"

// From the keyboard each link is one stop: Tab goes from link to link, Enter or Space clicks it.
class VmLinkTextView : public QTextBrowser, public VmKeyboardFocusParts {
    Q_OBJECT
  public:
    explicit VmLinkTextView(QWidget* parent = nullptr);

    void setAttributedText(const VmAttributedString& text);
    const VmAttributedString& attributedText() const { return text_; }
    // Fields set here override the link ranges' own look (colour, font, underline).
    void setLinkStyle(const VmTextAttributes& style);
    const VmTextAttributes& linkStyle() const { return linkStyle_; }
    // When on (the default), a clicked link value is opened with the system's default handler;
    // an owner that handles linkClicked itself turns it off.
    void setOpensLinks(bool opens) { opensLinks_ = opens; }
    bool opensLinks() const { return opensLinks_; }

    // The link values in the order they appear.
    QStringList linkValues() const;
    // Acts as a click on the link with that value; false when there is none.
    bool activateLink(const QString& value);

    QSize sizeHint() const override;

    QRect keyboardFocusRect() const override;
    void enterKeyboardFocus(bool forward) override;
    bool moveKeyboardFocus(bool forward) override;
    void activateKeyboardFocus() override;
    // The link Enter would click, -1 when none.
    qsizetype keyboardLink() const { return keyboardLink_; }

  signals:
    void linkClicked(const QString& value);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void render();
    void setKeyboardLink(qsizetype index);
    void onAnchor(const QUrl& anchor);

    VmAttributedString text_;
    VmTextAttributes linkStyle_;
    bool opensLinks_ = true;
    qsizetype keyboardLink_ = -1;
};

// The content with the content attributes; the first occurrence of each highlighted string
// becomes a link whose value is that string, percent-encoded for a URL query, drawn in the
// highlighted colour and underlined if asked. The owner handles linkClicked.
VmLinkTextView* textViewLinkStringWith(const QString& content,
                                       const VmTextAttributes& contentAttributes,
                                       const QStringList& highlightedStrings,
                                       const QColor& highlightedColor, bool underline,
                                       QWidget* parent = nullptr);
// The whole content as one link to the URL (percent-encoded for a URL query).
VmAttributedString vmWholeTextLink(const QString& content, const QString& linkUrl,
                                   const VmTextAttributes& contentAttributes);
// The rich text a link text view is given for the text: each link value is replaced by its
// index, so that the value comes back exactly as it was given.
QString vmLinkTextHtml(const VmAttributedString& text, const VmTextAttributes& linkStyle);
// The whole content is one link to the URL (percent-encoded for a URL query) in the link
// colour; a click opens it.
VmLinkTextView* vmTextViewWithContent(const QString& content, const QString& linkUrl,
                                      const VmTextAttributes& contentAttributes,
                                      const QColor& linkColor, QWidget* parent = nullptr);
