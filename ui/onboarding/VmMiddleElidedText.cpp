/*
 * Paints a shortened copy of a line edit's text on top of it. shownText decides from the field's
 * focus, text and width, and an empty result means the overlay hides. Text changes and the watched
 * field events lead to refresh, which applies that decision again; the result is not stored, so
 * paintEvent works it out anew.
 */
#include "onboarding/VmMiddleElidedText.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionFrame>

#include "kit/VmViewExtensions.h"

VmMiddleElidedText::VmMiddleElidedText(QLineEdit* field) : QWidget(field), field_(field) {
    setObjectName(QStringLiteral("middleElidedText"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    field_->installEventFilter(this);
    connect(field_, &QLineEdit::textChanged, this, &VmMiddleElidedText::refresh);
    refresh();
}

QRect VmMiddleElidedText::textArea() const {
    QStyleOptionFrame option;
    option.initFrom(field_);
    // Set by hand because initFrom fills in only what is common to all widgets, not the frame.
    option.lineWidth = field_->hasFrame() ? 1 : 0;
    // Qt keeps 2 points between the contents rectangle and the text.
    return field_->style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, field_)
        .marginsRemoved(field_->textMargins())
        .adjusted(2, 0, -2, 0);
}

QString VmMiddleElidedText::shownText() const {
    if (field_->hasFocus()) return {};
    const QString text = field_->text();
    const QFontMetrics metrics(field_->font());
    // Text exactly as wide as the area still fits: with an area of 100, an advance of 100 gives an
    // empty result and 101 an elided text.
    if (metrics.horizontalAdvance(text) <= textArea().width()) return {};
    return metrics.elidedText(text, Qt::ElideMiddle, textArea().width());
}

bool VmMiddleElidedText::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_) {
        switch (event->type()) {
            case QEvent::FocusIn:
            case QEvent::FocusOut:
            case QEvent::Resize:
            case QEvent::FontChange:
                // Qt sends these after the focus, size or font has changed, so refresh already
                // reads the new state.
                refresh();
                break;
            default:
                break;
        }
    }
    // The filter only watches: the base class returns false, so the field still gets the event.
    return QWidget::eventFilter(watched, event);
}

void VmMiddleElidedText::refresh() {
    setGeometry(field_->rect());
    setVisible(!shownText().isEmpty());
    raise();
    update();
}

void VmMiddleElidedText::paintEvent(QPaintEvent*) {
    const QString text = shownText();
    if (text.isEmpty()) return;
    QPainter painter(this);
    // Covers the scrolled text with the field's own background, rounded like the field.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(vm_backgroundColor(field_).isValid() ? vm_backgroundColor(field_)
                                                          : field_->palette().base().color());
    painter.drawRoundedRect(QRectF(rect()), cornerRadius(field_), cornerRadius(field_));
    // Must be the font shownText measures with, or the elided text would not match the area.
    painter.setFont(field_->font());
    painter.setPen(field_->palette().text().color());
    painter.drawText(textArea(), Qt::AlignLeft | Qt::AlignVCenter, text);
}
