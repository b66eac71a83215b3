#include "popups/PopView.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include <QLabel>
#include <QTextEdit>

#include "kit/VmKeyboardAccess.h"
#include "kit/VmNotifications.h"

PopView::PopView(QWidget* subView) : QWidget(nullptr) {
    // A pop-up never spills over the view it covers.
    setAttribute(Qt::WA_NoMousePropagation);
    setAttribute(Qt::WA_MouseNoMask);
    vm_setAccessible(this, QString(), QAccessible::Dialog);
    // Escape closes every panel as its Cancel or close button does.
    setClosesOnEscape(true);
    hide();
    if (subView) addSubview(subView);
}

PopView::~PopView() = default;

void PopView::addSubview(QWidget* view) {
    if (!view) return;
    view->setParent(this);
    view->show();
    animatedView_ = view;
    layoutAnimatedView();
}

void PopView::setDimmingColor(const QColor& color) {
    dimmingColor_ = color;
    update();
}

void PopView::setClosesOnEscape(bool closes) {
    closesOnEscape_ = closes;
    setFocusPolicy(closes ? Qt::StrongFocus : Qt::NoFocus);
}

qreal PopView::panelOpacity() const {
    return fadeEffect_ ? fadeEffect_->opacity() : 1.0;
}

void PopView::showPopViewOn(QWidget* parent) {
    removeLock_ = 1;
    vm_setModalScope(this, true);
    if (!parentWidget()) {
        if (!parent) return;
        setParent(parent);
        raise();
    }
    if (watchedParent_ != parentWidget()) {
        if (watchedParent_) watchedParent_->removeEventFilter(this);
        watchedParent_ = parentWidget();
        watchedParent_->installEventFilter(this);
    }
    setGeometry(parentWidget()->rect());
    // Taken before showing: a panel may put the keyboard in its field as it appears.
    QWidget* focusedBefore = parentWidget()->window()->focusWidget();
    show();
    if (closesOnEscape_) takeKeyboard(focusedBefore);
    announce();
    if (!animatedEnable_) {
        emit appeared();
        return;
    }

    layoutAnimatedView();
    if (subViewFrame_.isEmpty() && animatedView_) subViewFrame_ = animatedView_->geometry();
    // The dimming shows at once; only the panel fades in.
    fade(0, 1, [this] { emit appeared(); });
}

void PopView::removeSelf() {
    removeLock_ = 0;
    // Closing: the keys are the screen's again at once, while the panel fades out.
    vm_setModalScope(this, false);
    giveKeyboardBack();
    QObject::disconnect(VmNotifications::shared(), nullptr, this, nullptr);
    if (!animatedEnable_) {
        detach();
        return;
    }
    fade(1, 0, [this] {
        // Shown again while fading out: stay attached.
        if (removeLock_ != 0) return;
        detach();
    });
}

void PopView::detach() {
    stopFade();
    giveKeyboardBack();
    hide();
    if (watchedParent_) watchedParent_->removeEventFilter(this);
    watchedParent_ = nullptr;
    if (deletesWhenRemoved_) {
        emit removed();
        deleteLater();
        return;
    }
    setParent(nullptr);
    emit removed();
}

void PopView::takeKeyboard(QWidget* focusedBefore) {
    if (focusedBefore != this && !isAncestorOf(focusedBefore)) keyboardBefore_ = focusedBefore;
    // The window's own focus: it counts even while another window is active.
    QWidget* focused = window()->focusWidget();
    if (focused == this || isAncestorOf(focused)) return;
    // From the keyboard, the panel's first control; a mouse user sees no focus appear.
    const QList<QWidget*> stops = vm_keyboardStops(this);
    if (isKeyboardNavigating() && !stops.isEmpty()) {
        stops.first()->setFocus(Qt::TabFocusReason);
        if (auto* parts = dynamic_cast<VmKeyboardFocusParts*>(stops.first()))
            parts->enterKeyboardFocus(true);
        return;
    }
    setFocus(Qt::PopupFocusReason);
}

void PopView::announce() {
    // The panel's texts, in order, are what a screen reader says when it appears.
    QStringList texts;
    for (QWidget* widget : findChildren<QWidget*>()) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
        if (auto* view = qobject_cast<QTextEdit*>(widget); view && view->isReadOnly())
            text = view->toPlainText();
        if (!text.trimmed().isEmpty() && widget->isVisibleTo(this)) texts.append(text.trimmed());
    }
    if (texts.isEmpty()) texts.append(accessibleName());
    setAccessibleName(texts.join(QStringLiteral(". ")));
    vm_announce(this, accessibleName());
}

void PopView::giveKeyboardBack() {
    QWidget* focused = window()->focusWidget();
    const bool hasKeyboard = focused && (focused == this || isAncestorOf(focused));
    if (hasKeyboard && keyboardBefore_) keyboardBefore_->setFocus(Qt::PopupFocusReason);
    keyboardBefore_ = nullptr;
}

void PopView::fade(qreal from, qreal to, std::function<void()> finished) {
    stopFade();
    if (!animatedView_) {
        if (finished) finished();
        return;
    }
    fadeEffect_ = new QGraphicsOpacityEffect(animatedView_);
    fadeEffect_->setOpacity(from);
    animatedView_->setGraphicsEffect(fadeEffect_);
    fadeAnimation_ = new QPropertyAnimation(fadeEffect_, "opacity", this);
    fadeAnimation_->setStartValue(from);
    fadeAnimation_->setEndValue(to);
    fadeAnimation_->setDuration(std::max(0, qRound(duration_ * 1000)));
    connect(fadeAnimation_, &QAbstractAnimation::finished, this, [this, to, finished] {
        fadeAnimation_->deleteLater();
        fadeAnimation_ = nullptr;
        // A fully shown panel is drawn without the effect (web views cannot be drawn through
        // one), a faded-out one keeps it until it is detached.
        if (to >= 1 && animatedView_) animatedView_->setGraphicsEffect(nullptr);
        if (finished) finished();
    });
    fadeAnimation_->start();
}

void PopView::stopFade() {
    if (fadeAnimation_) {
        // Stopping emits no finished(): a pending removal is dropped with it.
        fadeAnimation_->stop();
        fadeAnimation_->deleteLater();
        fadeAnimation_ = nullptr;
    }
    if (animatedView_ && animatedView_->graphicsEffect()) animatedView_->setGraphicsEffect(nullptr);
}

void PopView::layoutAnimatedView() {
    if (!animatedView_) return;
    const QSize size = animatedView_->size();
    animatedView_->move((width() - size.width()) / 2, (height() - size.height()) / 2);
}

void PopView::paintEvent(QPaintEvent*) {
    if (dimmingColor_.alpha() == 0) return;
    QPainter painter(this);
    painter.fillRect(rect(), dimmingColor_);
}

void PopView::mousePressEvent(QMouseEvent* event) {
    // Never passed on to the views beneath.
    event->accept();
    if (!autoRemoveEnable_ || !animatedView_) return;
    const QPointF point = animatedView_->mapFrom(this, event->position());
    const bool inside = point.x() >= 0 && point.x() <= subViewFrame_.width() && point.y() >= 0 &&
                        point.y() <= subViewFrame_.height();
    if (!inside) removeSelf();
}

void PopView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void PopView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void PopView::wheelEvent(QWheelEvent* event) {
    event->accept();
}

void PopView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutAnimatedView();
}

void PopView::keyPressEvent(QKeyEvent* event) {
    if (closesOnEscape_ && event->key() == Qt::Key_Escape) {
        event->accept();
        removeSelf();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PopView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedParent_ && event->type() == QEvent::Resize && isVisible())
        setGeometry(watchedParent_->rect());
    return QWidget::eventFilter(watched, event);
}
