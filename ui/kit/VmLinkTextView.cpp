/*
 * Shows styled text with clickable links in a text browser and reports each clicked link by its
 * value. vmLinkTextHtml swaps the link values for numbered anchors before the text becomes HTML,
 * and onAnchor turns a clicked number back into a value through linkValues. This works only while
 * both walk the runs of the same text in the same order. Mouse and keyboard clicks both end in
 * activateLink, which emits linkClicked and then opens the value if that is switched on. The free
 * functions at the end build linked texts and ready-made views.
 */
#include "kit/VmLinkTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QTextBlock>

#include "kit/VmFont.h"
#include "kit/VmShared.h"
#include "kit/VmStrings.h"

namespace {

// Link values may look like URLs with odd schemes ("Step1: Log…"); the document only ever
// holds an index so that the value comes back exactly as it was given.
constexpr QLatin1String kAnchorPrefix("vmlink-");

}  // namespace

VmLinkTextView::VmLinkTextView(QWidget* parent) : QTextBrowser(parent) {
    setFrameShape(QFrame::NoFrame);
    vm_makeKeyboardControl(this, QString(), QAccessible::Link);
    setReadOnly(true);
    // With this on, QTextBrowser would try to load an anchor such as "vmlink-0" as its next
    // document; with it off, a click only emits anchorClicked.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, Qt::white);
    setPalette(colors);
    document()->setDocumentMargin(0);
    document()->setDefaultFont(defaultFont());
    connect(this, &QTextBrowser::anchorClicked, this, &VmLinkTextView::onAnchor);
}

void VmLinkTextView::setAttributedText(const VmAttributedString& text) {
    text_ = text;
    render();
}

// Text and style may be set in either order, since each setter renders again from both stored
// values. Each call also drops the keyboard's current link.
void VmLinkTextView::setLinkStyle(const VmTextAttributes& style) {
    linkStyle_ = style;
    render();
}

QStringList VmLinkTextView::linkValues() const {
    QStringList values;
    for (const VmAttributedString::Run& run : text_.runs()) {
        if (run.attributes.link) values.append(*run.attributes.link);
    }
    return values;
}

void VmLinkTextView::render() {
    setHtml(vmLinkTextHtml(text_, linkStyle_));
    // The old index may not exist in the new text, so no link is current until the keyboard enters
    // again.
    keyboardLink_ = -1;
    setAccessibleName(text_.string());
    // sizeHint is measured from the document, which has just been replaced, so the layout has to
    // ask again.
    updateGeometry();
}

void VmLinkTextView::setKeyboardLink(qsizetype index) {
    keyboardLink_ = index;
    // With several links, a screen reader hears the one Enter would click.
    QStringList texts;
    for (const VmAttributedString::Run& run : text_.runs()) {
        if (run.attributes.link) texts.append(run.text);
    }
    // When a single link covers the whole text, its name and the text's name are the same, so the
    // index makes no difference.
    const bool one = texts.size() == 1 && texts.first() == text_.string();
    setAccessibleName(index >= 0 && index < texts.size() && !one ? texts[index] : text_.string());
}

QRect VmLinkTextView::keyboardFocusRect() const {
    // An empty rectangle puts the ring round the whole control, which is enough when there are
    // fewer than two links to tell apart.
    if (keyboardLink_ < 0 || linkValues().size() < 2) return {};
    const QString anchor = kAnchorPrefix + QString::number(keyboardLink_);
    QRect area;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != anchor) continue;
            QTextCursor cursor(document());
            cursor.setPosition(fragment.position());
            // Joining the caret rectangles at the fragment's start and end spans the link's text
            // between them.
            area |= cursorRect(cursor);
            cursor.setPosition(fragment.position() + fragment.length());
            area |= cursorRect(cursor);
        }
    }
    // cursorRect answers in viewport coordinates, while the ring expects the control's own.
    return area.translated(viewport()->pos());
}

void VmLinkTextView::enterKeyboardFocus(bool forward) {
    const qsizetype count = linkValues().size();
    setKeyboardLink(count == 0 ? -1 : (forward ? 0 : count - 1));
}

bool VmLinkTextView::moveKeyboardFocus(bool forward) {
    const qsizetype next = keyboardLink_ + (forward ? 1 : -1);
    // The first test is needed because -1 plus 1 would give the valid index 0. With three links,
    // forward from 2 gives 3 and backward from 0 gives -1; both return false, so Tab leaves the
    // control.
    if (keyboardLink_ < 0 || next < 0 || next >= linkValues().size()) return false;
    setKeyboardLink(next);
    return true;
}

void VmLinkTextView::activateKeyboardFocus() {
    const QStringList values = linkValues();
    if (values.isEmpty()) return;
    // Without a current link, Enter clicks the first one.
    activateLink(values.value(keyboardLink_ < 0 ? 0 : keyboardLink_, values.first()));
}

void VmLinkTextView::keyPressEvent(QKeyEvent* event) {
    // Only copying is the text's own; arrows must not scroll the fitted text out of place.
    if (event->matches(QKeySequence::Copy)) {
        QTextBrowser::keyPressEvent(event);
        return;
    }
    event->ignore();
}

void VmLinkTextView::onAnchor(const QUrl& anchor) {
    const QString token = anchor.toString();
    if (!token.startsWith(kAnchorPrefix)) return;
    bool ok = false;
    // "vmlink-2" leaves "2", which selects the third entry of linkValues.
    const qsizetype index = token.mid(kAnchorPrefix.size()).toLongLong(&ok);
    const QStringList values = linkValues();
    if (!ok || index < 0 || index >= values.size()) return;
    activateLink(values[index]);
}

bool VmLinkTextView::activateLink(const QString& value) {
    if (!linkValues().contains(value)) return false;
    emit linkClicked(value);
    // Read after the signal, so a directly connected slot can still switch opening off for this
    // click.
    if (opensLinks_) openUrl(value);
    return true;
}

QSize VmLinkTextView::sizeHint() const {
    const QSizeF size = document()->documentLayout()->documentSize();
    // Rounded up so that a fractional size never cuts the text: 101.2 by 16.5 becomes 102 by 17.
    return QSize(qCeil(size.width()), qCeil(size.height()));
}

VmLinkTextView* textViewLinkStringWith(const QString& content,
                                       const VmTextAttributes& contentAttributes,
                                       const QStringList& highlightedStrings,
                                       const QColor& highlightedColor, bool underline,
                                       QWidget* parent) {
    VmAttributedString text(content, contentAttributes);
    for (const QString& word : highlightedStrings) {
        // Only the first occurrence of each word is linked. Empty words are skipped because
        // indexOf would find them at position 0.
        const qsizetype at = word.isEmpty() ? -1 : content.indexOf(word);
        if (at < 0) continue;
        VmTextAttributes link;
        // Listeners receive this encoded form in linkClicked, not the word as it is displayed.
        link.link = percentEncodedForUrlQuery(word);
        if (underline) link.underline = true;
        text.addAttributes(at, word.size(), link);
    }
    auto* view = new VmLinkTextView(parent);
    view->setOpensLinks(false);
    view->setLinkStyle(VmTextAttributes{{}, highlightedColor, {}, {}});
    view->setAttributedText(text);
    return view;
}

VmAttributedString vmWholeTextLink(const QString& content, const QString& linkUrl,
                                   const VmTextAttributes& contentAttributes) {
    VmAttributedString text(content, contentAttributes);
    VmTextAttributes link;
    link.link = percentEncodedForUrlQuery(linkUrl);
    text.addAttributes(0, content.size(), link);
    return text;
}

QString vmLinkTextHtml(const VmAttributedString& text, const VmTextAttributes& linkStyle) {
    VmAttributedString indexed;
    qsizetype index = 0;
    // Each run is taken by value, so the caller's text keeps its real links. For plain, link A,
    // plain, link B, the anchors are vmlink-0 and vmlink-1, matching A and B in linkValues; plain
    // runs use up no number.
    for (VmAttributedString::Run run : text.runs()) {
        if (run.attributes.link) run.attributes.link = kAnchorPrefix + QString::number(index++);
        indexed.append(VmAttributedString(run.text, run.attributes));
    }
    return indexed.toHtml(linkStyle);
}

VmLinkTextView* vmTextViewWithContent(const QString& content, const QString& linkUrl,
                                      const VmTextAttributes& contentAttributes,
                                      const QColor& linkColor, QWidget* parent) {
    auto* view = new VmLinkTextView(parent);
    view->setLinkStyle(VmTextAttributes{{}, linkColor, {}, {}});
    view->setAttributedText(vmWholeTextLink(content, linkUrl, contentAttributes));
    return view;
}
