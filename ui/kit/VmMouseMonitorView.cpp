/*
 * Reports mouse activity over a view by filtering the events of the whole application, so presses
 * that land on its child widgets are seen too. eventFilter() picks out the events that concern the
 * watched view, drops repeats and passes a type number through report() to the callback. The
 * filter stays installed for the life of the object and returns false, so events go on to their
 * receivers.
 */
#include "kit/VmMouseMonitorView.h"

#include <QApplication>
#include <QMouseEvent>

VmMouseMonitorView::VmMouseMonitorView(int monitorType, QWidget* parent)
    : QWidget(parent), trackingOpt_(monitorType), watched_(this) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, Qt sends move events only while a button is held.
    if (monitorType & kMove) setMouseTracking(true);
    qApp->installEventFilter(this);
}

VmMouseMonitorView::~VmMouseMonitorView() {
    qApp->removeEventFilter(this);
}

void VmMouseMonitorView::setWatchedView(QWidget* view) {
    watched_ = view ? view : this;
    setAttribute(Qt::WA_TransparentForMouseEvents, watched_ != this);
    if ((trackingOpt_ & kMove) && watched_) watched_->setMouseTracking(true);
}

bool VmMouseMonitorView::isInWatchedTree(QObject* object) const {
    // The QPointer turns null when the watched view is destroyed, and from then on nothing
    // matches.
    if (!watched_ || !object->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(object);
    return widget == watched_ || watched_->isAncestorOf(widget);
}

bool VmMouseMonitorView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave:
            // A child's own Enter or Leave does not mean the pointer crossed the view's edge, so
            // only the view itself counts.
            if (watched == watched_ && (trackingOpt_ & kEnterExit)) {
                report(event->type() == QEvent::Enter ? kMouseEntered : kMouseExited);
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            const bool isMove = event->type() == QEvent::MouseMove;
            if (isMove && !(trackingOpt_ & kMove)) break;
            if (!isInWatchedTree(watched)) break;
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A double click arrives in place of the second press and counts as kMouseDown: press,
            // release, double click, release reports 0, 1, 0, 1.
            const int type = isMove                                        ? kMouseMoved
                             : event->type() == QEvent::MouseButtonRelease ? kMouseUp
                                                                           : kMouseDown;
            // An event passed up the parent chain keeps its time and global position, so the
            // copies compare equal to the first and are dropped.
            if (type == last_.type && mouse->timestamp() == last_.timestamp &&
                mouse->globalPosition() == last_.globalPosition) {
                break;
            }
            last_ = {type, mouse->timestamp(), mouse->globalPosition()};
            report(type);
            break;
        }
        default:
            break;
    }
    return false;
}

void VmMouseMonitorView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hiding also happens while the watched view is being destroyed; the report comes a moment
    // later and is dropped with this monitor, so no callback meets a half-destroyed view.
    QMetaObject::invokeMethod(
        this, [this] { report(kMouseExited); }, Qt::QueuedConnection);
}

void VmMouseMonitorView::report(int type) {
    if (vmMouseEventBlock) vmMouseEventBlock(type);
}
