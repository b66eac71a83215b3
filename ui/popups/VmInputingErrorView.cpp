/*
 * Stacks a title, a text field and a warning line at fixed heights, with only the width following
 * the widget. The field paints its own placeholder so that it can differ in font from the typed
 * text. Text is read back with its outer blanks removed, while the field itself keeps what was
 * typed. The warning starts hidden and appears only between showError and hideError.
 */
#include "popups/VmInputingErrorView.h"

#include <QLabel>
#include <QPainter>
#include <QStyleOptionFrame>

#include "kit/VmAlertView.h"
#include "kit/VmColor.h"
#include "kit/VmFont.h"
#include "kit/VmImageTextFieldView.h"
#include "kit/VmLabels.h"
#include "kit/VmTextField.h"

namespace {

// The typed text is medium weight; the placeholder is drawn in the plain system font.
class PlaceholderFontField : public VmTextField {
  public:
    PlaceholderFontField(const QString& placeholder, const QFont& placeholderFont)
        : placeholder_(placeholder), placeholderFont_(placeholderFont) {}

  protected:
    void paintEvent(QPaintEvent* event) override {
        // The base class is not given the placeholder, so it is painted here, after the field's
        // own drawing; painted first, it could be covered.
        VmTextField::paintEvent(event);
        if (!text().isEmpty() || placeholder_.isEmpty()) return;
        QStyleOptionFrame option;
        initStyleOption(&option);
        // QLineEdit keeps 2 points between its contents rectangle and the text.
        const QRect area = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                               .marginsRemoved(textMargins())
                               .adjusted(2, 0, -2, 0);
        QPainter painter(this);
        painter.setFont(placeholderFont_);
        painter.setPen(defaultPlaceholderColor());
        const QString shown =
            QFontMetrics(placeholderFont_).elidedText(placeholder_, Qt::ElideRight, area.width());
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

  private:
    QString placeholder_;
    QFont placeholderFont_;
};

// A tab is a control character and needs its own test; the category also covers the no-break
// space, but not line breaks.
bool isSpaceOrTab(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

}  // namespace

QString trimmedOfSpacesAndTabs(const QString& text) {
    // Two indexes close in from the ends: for two spaces, "a b" and a tab, start stops at 2 and
    // end at 5, giving "a b". In all-blank text start reaches end, and the result is empty.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpaceOrTab(text.at(start)))
        ++start;
    while (end > start && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

VmInputingErrorView::VmInputingErrorView(const QString& title, const QString& placeholder,
                                         QWidget* parent)
    : QWidget(parent),
      title_(title),
      placeholder_(placeholder),
      titleLabel_(
          fieldWithValue(title, boldFontWithSize(18), Qt::white, QColor(), Qt::AlignCenter, this)),
      inputingField_(new VmImageTextFieldView(
          new PlaceholderFontField(placeholder, systemFontOfSize(12)), this)),
      errorLabel_(new VmAlertView(QString(), this)) {
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    inputingField_->setObjectName(QStringLiteral("inputingField"));
    errorLabel_->setObjectName(QStringLiteral("errorLabel"));

    inputingField_->setBackgroundImage(QStringLiteral("img_textfield_bg"));
    VmTextField* field = inputingField_->textField();
    // The title is a separate label, so the field carries it as its own name for screen readers.
    field->setAccessibleName(title);
    field->setFont(middleBoldFontWithSize(12));
    field->setTextColor(colorWithHexColorString("0D0D0D"));
    field->setInsetPadding({0, 16, 0, 18});
    errorLabel_->hide();
}

QString VmInputingErrorView::fieldContent() const {
    return trimmedOfSpacesAndTabs(inputingField_->textField()->text());
}

void VmInputingErrorView::setFieldContent(const QString& text) {
    inputingField_->textField()->setText(text);
}

void VmInputingErrorView::setMaximumLength(qsizetype length) {
    // Stays 0 until this is called, and the field is told of no limit before then.
    maximumLength_ = length;
    inputingField_->setMaximumLength(length);
}

void VmInputingErrorView::showError(const QString& text) {
    errorLabel_->setContnet(text);
    errorLabel_->show();
}

void VmInputingErrorView::hideError() {
    errorLabel_->hide();
}

void VmInputingErrorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Inset by 8 on both sides; the clamp keeps the width from going negative when the widget is
    // narrower than 16.
    titleLabel_->setGeometry(8, 0, std::max(0, width() - 16), 26);
    inputingField_->setGeometry(0, 26 + 20, width(), 38);
    // The field spans 46 to 84 and the warning 92 to 108, which is kHeight: a changed row height
    // must be changed there too.
    errorLabel_->setGeometry(0, 26 + 20 + 38 + 8, width(), 16);
}
