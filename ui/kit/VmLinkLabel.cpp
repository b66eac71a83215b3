#include "kit/VmLinkLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPainter>
#include <memory>

#include "kit/VmFont.h"
#include "kit/VmLinkTextView.h"
#include "kit/VmShared.h"

VmLinkLabel::VmLinkLabel(const QString& content, const QString& linkUrl,
                         const VmTextAttributes& contentAttributes, const QColor& linkColor,
                         QWidget* parent)
    : QWidget(parent),
      text_(vmWholeTextLink(content, linkUrl, contentAttributes)),
      linkValue_(*text_.runs().first().attributes.link),
      linkColor_(linkColor) {
    vm_makeKeyboardControl(this, text_.string(), QAccessible::Link);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, Qt::white);
    setPalette(colors);
    // Set up as a text view sets up its document, so that both lay the text out alike.
    document_.documentLayout()->setPaintDevice(this);
    document_.setPageSize(QSize(0, 0));
    document_.setUndoRedoEnabled(false);
    document_.setDocumentMargin(0);
    document_.setDefaultFont(defaultFont());
    document_.setHtml(vmLinkTextHtml(text_, VmTextAttributes{{}, linkColor_, {}, {}}));
}

bool VmLinkLabel::activateLink(const QString& value) {
    if (value != linkValue_) return false;
    emit linkClicked(value);
    if (opensLinks_) openUrl(value);
    return true;
}

QSize VmLinkLabel::sizeHint() const {
    const QSizeF size = document_.documentLayout()->documentSize();
    return QSize(qCeil(size.width()), qCeil(size.height()));
}

void VmLinkLabel::copy() {
    if (textView_) textView_->copy();
}

void VmLinkLabel::paste() {
    if (textView_) textView_->paste();
}

void VmLinkLabel::selectAll() {
    makeTextView()->selectAll();
}

bool VmLinkLabel::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
            makeTextView();
            forward(event);
            return true;
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            // Only the rest of a press that made the view comes here: the view lies on top.
            if (!textView_) break;
            forward(event);
            return true;
        case QEvent::Wheel:
            // A text view zooms its text on Ctrl and the wheel; other turns scroll the column.
            if (!(static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier)) break;
            makeTextView();
            forward(event);
            return true;
        default:
            break;
    }
    return QWidget::event(event);
}

void VmLinkLabel::keyPressEvent(QKeyEvent* event) {
    // As in a text view: only copying is the text's own (nothing is selected before the view
    // exists); every other key goes on to the column.
    if (!event->matches(QKeySequence::Copy)) {
        event->ignore();
        return;
    }
    if (textView_) forward(event);
}

void VmLinkLabel::paintEvent(QPaintEvent* event) {
    if (textView_) return;  // the view draws the text
    // As a text view draws its document into its viewport.
    QPainter painter(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.clip = event->rect();
    painter.setClipRect(event->rect(), Qt::IntersectClip);
    document_.documentLayout()->draw(&painter, context);
}

void VmLinkLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    document_.setTextWidth(width());
    if (textView_) textView_->setGeometry(rect());
}

void VmLinkLabel::mouseMoveEvent(QMouseEvent* event) {
    const bool overLink = !document_.documentLayout()->anchorAt(event->position()).isEmpty();
    setCursor(overLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

VmLinkTextView* VmLinkLabel::makeTextView() {
    if (textView_) return textView_;
    textView_ = new VmLinkTextView(this);
    textView_->setLinkStyle(VmTextAttributes{{}, linkColor_, {}, {}});
    textView_->setAttributedText(text_);
    textView_->setOpensLinks(false);
    connect(textView_, &VmLinkTextView::linkClicked, this, &VmLinkLabel::activateLink);
    textView_->setGeometry(rect());
    // The view is the control from now on: this label leaves the Tab order and the controls
    // screen readers are shown, and hands over the keyboard if it had it.
    const bool focused = hasFocus();
    setFocusPolicy(Qt::NoFocus);
    vm_setAccessible(this, QString(), QAccessible::Client);
    textView_->show();
    if (focused) textView_->setFocus(Qt::OtherFocusReason);
    return textView_;
}

void VmLinkLabel::forward(QEvent* event) {
    const std::unique_ptr<QEvent> copy(event->clone());
    QWidget* target = event->type() == QEvent::KeyPress ? static_cast<QWidget*>(textView_)
                                                        : textView_->viewport();
    QCoreApplication::sendEvent(target, copy.get());
    event->setAccepted(copy->isAccepted());
}
