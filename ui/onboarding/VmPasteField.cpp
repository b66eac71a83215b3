/*
 * Adapts a plain-text editor by drawing the placeholder and the caret itself. restartBlink sets up
 * the blinking: focus changes and the keys passed to the editor call it, timerEvent then flips
 * cursorShown_, and paintEvent draws the caret while that is set and the field has focus. Enter
 * without modifiers becomes a signal instead of text.
 */
#include "onboarding/VmPasteField.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTextOption>
#include <QTimerEvent>

#include "kit/VmColor.h"

VmPasteField::VmPasteField(const QFont& font, const QColor& textColor, const QString& placeholder,
                           QWidget* parent)
    : QPlainTextEdit(parent), placeholder_(placeholder) {
    setFrameShape(QFrame::NoFrame);
    setFont(font);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAnywhere);
    // Without a margin the typed text starts in the viewport's corner, where paintEvent also
    // starts the placeholder.
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, textColor);
    colors.setColor(QPalette::PlaceholderText, defaultPlaceholderColor());
    setPalette(colors);
    // The platform cursor takes the text colour; the white one is drawn here instead.
    setCursorWidth(0);
}

void VmPasteField::restartBlink() {
    if (blinkTimer_) killTimer(blinkTimer_);
    blinkTimer_ = 0;
    // Starts with the caret lit, so it stays visible while the user types.
    cursorShown_ = hasFocus();
    const int period = QApplication::cursorFlashTime();
    // The flash time covers one lit and one dark phase, so the timer runs at half of it: 1000 ms
    // gives a flip every 500 ms. At zero or below no timer starts and the caret stays lit.
    if (hasFocus() && period > 0) blinkTimer_ = startTimer(period / 2);
    viewport()->update();
}

void VmPasteField::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    restartBlink();
}

void VmPasteField::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    restartBlink();
}

void VmPasteField::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the keypad carries KeypadModifier, so that one is masked out. Shift+Enter fails the
    // test and goes to the editor.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        emit returnPressed();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
    restartBlink();
}

void VmPasteField::timerEvent(QTimerEvent* event) {
    // The base class runs timers of its own, which must still reach it.
    if (event->timerId() != blinkTimer_) {
        QPlainTextEdit::timerEvent(event);
        return;
    }
    cursorShown_ = !cursorShown_;
    viewport()->update();
}

void VmPasteField::paintEvent(QPaintEvent* event) {
    if (toPlainText().isEmpty() && !placeholder_.isEmpty()) {
        // Qt's own placeholder wraps only at spaces; this one is one long token.
        QPainter painter(viewport());
        painter.setFont(font());
        painter.setPen(defaultPlaceholderColor());
        QTextOption option(Qt::AlignLeft | Qt::AlignTop);
        option.setWrapMode(QTextOption::WrapAnywhere);
        painter.drawText(QRectF(viewport()->rect()), placeholder_, option);
    }
    // The placeholder's painter has ended with its block by now, as a widget takes one painter at
    // a time. The caret comes after this call so that it lies over the text.
    QPlainTextEdit::paintEvent(event);
    if (hasFocus() && cursorShown_) {
        QPainter painter(viewport());
        const QRect caret = cursorRect();
        painter.fillRect(QRect(caret.left(), caret.top(), 1, caret.height()), Qt::white);
    }
}
