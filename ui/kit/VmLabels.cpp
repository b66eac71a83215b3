/*
 * Builds QLabels from plain or attributed text. Both basic builders finish in the same background
 * helper, and the wrapping variant takes the rich-text label with a clear background and adds
 * wrapping and link interaction.
 */
#include "kit/VmLabels.h"

#include "kit/VmViewExtensions.h"

namespace {

void setClearOrColouredBackground(QLabel* label, const QColor& background) {
    label->setAttribute(Qt::WA_TranslucentBackground);
    if (background.isValid()) vm_setBackgroundColor(label, background);
}

}  // namespace

QLabel* fieldWithValue(const QString& text, const QFont& font, const QColor& color,
                       const QColor& background, Qt::Alignment alignment, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Left to itself QLabel guesses the format, and a value such as "<b>x</b>" would be drawn as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
    label->setAlignment(alignment);
    setClearOrColouredBackground(label, background);
    return label;
}

QLabel* fieldWithAttriValue(const VmAttributedString& text, const QColor& background,
                            QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(text.toHtml());
    setClearOrColouredBackground(label, background);
    return label;
}

QLabel* vm_wrappingLabelWithAttriValue(const VmAttributedString& text, QWidget* parent) {
    QLabel* label = fieldWithAttriValue(text, QColor(), parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // With this off, QLabel emits linkActivated for a clicked link instead of opening it, so the
    // owner has to connect to that signal.
    label->setOpenExternalLinks(false);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return label;
}
