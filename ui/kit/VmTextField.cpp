/*
 * Adjusts a line edit through its palette, margins and alignment, and enforces the length limit
 * itself. Every text change, typed or set by code, reaches applyLimit through textChanged, and the
 * limit setters call it directly so that text already present is cut too.
 */
#include "kit/VmTextField.h"

#include "kit/VmColor.h"

VmTextField::VmTextField(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
    setVmCellLayout(0);
    connect(this, &QLineEdit::textChanged, this, &VmTextField::applyLimit);
}

void VmTextField::setMaximumLength(qsizetype length) {
    maximumLength_ = length;
    enableContentLimited_ = true;
    applyLimit();
}

void VmTextField::setEnableContentLimited(bool enabled) {
    enableContentLimited_ = enabled;
    applyLimit();
}

// A negative limit means none. The limit starts at 0, so turning it on before setMaximumLength has
// been called empties the field.
void VmTextField::applyLimit() {
    if (!enableContentLimited_ || maximumLength_ < 0 || text().size() <= maximumLength_) return;
    qsizetype keep = maximumLength_;
    // Cutting between the two halves of a surrogate pair would leave a broken character.
    if (keep > 0 && text().at(keep - 1).isHighSurrogate()) --keep;
    // Saved because setText moves the cursor to the end.
    const int cursor = cursorPosition();
    // Emits textChanged and so enters this method again; the text now fits and that call returns
    // at once.
    setText(text().left(keep));
    setCursorPosition(std::min<int>(cursor, static_cast<int>(keep)));
}

void VmTextField::setVmCellLayout(unsigned layout) {
    vmCellLayout_ = layout;
    // setAlignment replaces both directions, so the horizontal part is carried over.
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    setAlignment(horizontal | (layout == 0 ? Qt::AlignVCenter : Qt::AlignTop));
}

void VmTextField::setInsetPadding(const VmInsets& insets) {
    insetPadding_ = insets;
    setTextMargins(qRound(insets.left), qRound(insets.top), qRound(insets.right),
                   qRound(insets.bottom));
}

void VmTextField::setPlaceholderColor(const QColor& color) {
    QPalette colors = palette();
    colors.setColor(QPalette::PlaceholderText, color);
    setPalette(colors);
}

void VmTextField::setTextColor(const QColor& color) {
    QPalette colors = palette();
    colors.setColor(QPalette::Text, color);
    setPalette(colors);
}

VmTextField* vm_inputingFieldWithFont(const QFont& font, const QColor& color,
                                      const QString& placeholder, QWidget* parent) {
    auto* field = new VmTextField(parent);
    field->setFont(font);
    field->setTextColor(color);
    field->setPlaceholderText(placeholder);
    field->setPlaceholderColor(defaultPlaceholderColor());
    // The order is top, left, bottom, right.
    field->setInsetPadding({0, 8, 0, 8});
    return field;
}
