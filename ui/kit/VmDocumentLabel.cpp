/*
 * Draws styled text through a private QTextDocument that is both measured and painted. The setters
 * store their value and rebuild the whole document from the stored text, wrap mode, spacing and
 * tab distance, then ask for a new layout and repaint. Measuring and painting share the one
 * document, so whatever text width was set last stays in force; each user of the layout therefore
 * sets the width it needs first.
 */
#include "kit/VmDocumentLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

#include "kit/VmFont.h"

VmDocumentLabel::VmDocumentLabel(const VmAttributedString& text, QWidget* parent)
    : QWidget(parent), document_(new QTextDocument(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts consult heightForWidth() only when the size policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    document_->setDocumentMargin(0);
    document_->setDefaultFont(thinFont());
    setAttributedText(text);
}

void VmDocumentLabel::setAttributedText(const VmAttributedString& text) {
    text_ = text;
    rebuild();
}

void VmDocumentLabel::setWrapMode(QTextOption::WrapMode mode) {
    wrapMode_ = mode;
    rebuild();
}

void VmDocumentLabel::setLineSpacing(qreal spacing) {
    lineSpacing_ = spacing;
    rebuild();
}

void VmDocumentLabel::setTabStopDistance(qreal distance) {
    tabStopDistance_ = distance;
    rebuild();
}

void VmDocumentLabel::rebuild() {
    // Tabs survive only as literal characters in a plain paragraph, so the text is written run
    // by run with its formats rather than through HTML.
    document_->clear();
    QTextOption option = document_->defaultTextOption();
    option.setWrapMode(wrapMode_);
    if (tabStopDistance_ > 0) option.setTabStopDistance(tabStopDistance_);
    document_->setDefaultTextOption(option);
    QTextCursor cursor(document_);
    QTextBlockFormat block;
    // Kept in a variable because the paragraphs started by insertBlock() below need the same
    // spacing as the first one.
    if (lineSpacing_ > 0) block.setLineHeight(lineSpacing_, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(block);
    for (const VmAttributedString::Run& run : text_.runs()) {
        QTextCharFormat format;
        format.setFont(run.attributes.font.value_or(thinFont()));
        format.setForeground(run.attributes.color.value_or(QColor(Qt::white)));
        if (run.attributes.underline) format.setFontUnderline(*run.attributes.underline);
        // "a\nb" gives two pieces and one new block. A run ending in a newline gives an empty last
        // piece, so the next run continues in the fresh block.
        const QStringList lines = run.text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) cursor.insertBlock(block, format);
            cursor.insertText(lines[i], format);
        }
    }
    updateGeometry();
    update();
}

int VmDocumentLabel::heightForWidth(int width) const {
    document_->setTextWidth(width);
    const qreal height = document_->size().height();
    // Puts the real width back, since measuring a trial width changed the shared layout.
    document_->setTextWidth(this->width());
    // The last line carries no spacing below it.
    return static_cast<int>(std::ceil(height - (lineSpacing_ > 0 ? lineSpacing_ : 0)));
}

QSize VmDocumentLabel::sizeHint() const {
    // A width of -1 turns wrapping off, so idealWidth() is that of the longest unwrapped line.
    document_->setTextWidth(-1);
    const int width = static_cast<int>(std::ceil(document_->idealWidth()));
    return {width, heightForWidth(width)};
}

void VmDocumentLabel::paintEvent(QPaintEvent*) {
    document_->setTextWidth(width());
    QPainter painter(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = rect();
    document_->documentLayout()->draw(&painter, context);
}
