/*
 * Places a toast on a host widget, fades it in, keeps it for its duration, then fades it out and
 * deletes it. vm_showToast records the toast and chains the fade-in to a timer; the timer calls
 * vm_hideToast, which a caller may also do earlier. The state lives in the widget tree: the list
 * is a child of the host, timers and fades are named children of the toast, so they go away with
 * their widget.
 */
#include "toast/VmToast.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>

#include "kit/VmKeyboardAccess.h"
#include "toast/VmToastManager.h"

namespace {

// The host's list of shown toasts, kept as a child of the host.
class VmToastList : public QObject {
  public:
    explicit VmToastList(QWidget* host) : QObject(host) {
        setObjectName(QStringLiteral("vm_activeToasts"));
    }
    static VmToastList* of(QWidget* host) {
        if (auto* list = host->findChild<VmToastList*>(QStringLiteral("vm_activeToasts"),
                                                       Qt::FindDirectChildrenOnly)) {
            return list;
        }
        return new VmToastList(host);
    }

    // Guarded pointers, so a toast deleted from outside turns null here and vm_activeToasts skips
    // it.
    QList<QPointer<QWidget>> toasts;
};

const char* const kHidingProperty = "vm_toastHiding";
const char* const kOriginProperty = "vm_toastOrigin";

QGraphicsOpacityEffect* opacityOf(QWidget* toast) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(toast->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(toast);
        toast->setGraphicsEffect(effect);
    }
    return effect;
}

// Fades the toast's opacity to `target`; a fade still running on it is stopped first.
QPropertyAnimation* fade(QWidget* toast, qreal target) {
    // An animation stopped partway does not emit finished, so a toast hidden during its fade-in
    // never gets its timer.
    for (auto* running : toast->findChildren<QPropertyAnimation*>(QStringLiteral("vm_toastFade"))) {
        running->stop();
        running->deleteLater();
    }
    QGraphicsOpacityEffect* effect = opacityOf(toast);
    auto* animation = new QPropertyAnimation(effect, "opacity", toast);
    animation->setObjectName(QStringLiteral("vm_toastFade"));
    animation->setDuration(qRound(VmToastManager::sharedStyle().fadeDuration * 1000));
    // Starting from the current opacity avoids a jump: a toast hidden at 0.4 fades from 0.4 to 0.
    // The animation is returned unstarted so that callers can connect to finished first.
    animation->setStartValue(effect->opacity());
    animation->setEndValue(target);
    return animation;
}

}  // namespace

void showToast(QWidget* host, QWidget* toast) {
    vm_showToast(host, toast, VmToastManager::defaultDuration(), VmToastManager::defaultPosition());
}

void vm_showToast(QWidget* host, QWidget* toast, double duration, const QVariant& position) {
    if (!toast || !host) return;
    // The origin comes from the toast's present size, so the toast must have its size before it is
    // shown.
    const QPointF origin = vm_originPointForPosition(host, position, toast);
    // setParent hides the widget, which is why show() has to follow.
    toast->setParent(host);
    toast->setProperty(kOriginProperty, origin);
    toast->move(origin.toPoint());
    opacityOf(toast)->setOpacity(0);
    VmToastList::of(host)->toasts.append(toast);
    toast->show();
    toast->raise();
    vm_announce(toast, toast->accessibleName());

    QPropertyAnimation* fadeIn = fade(toast, 1);
    QPointer<QWidget> guardedHost(host);
    // With the toast as context the connection ends when the toast is destroyed, so the raw
    // pointer is not used after that; the host needs its own guard.
    QObject::connect(fadeIn, &QPropertyAnimation::finished, toast, [guardedHost, toast, duration] {
        auto* timer = new QTimer(toast);
        timer->setObjectName(QStringLiteral("vm_toastTimer"));
        timer->setSingleShot(true);
        timer->setInterval(qRound(duration * 1000));
        QObject::connect(timer, &QTimer::timeout, toast, [guardedHost, toast] {
            if (guardedHost) vm_hideToast(guardedHost, toast);
        });
        timer->start();
    });
    fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
}

void vm_hideToast(QWidget* host, QWidget* toast) {
    // The property makes a second hide do nothing, whether the timer or a caller comes first.
    if (!host || !toast || toast->property(kHidingProperty).toBool()) return;
    toast->setProperty(kHidingProperty, true);
    for (auto* timer : toast->findChildren<QTimer*>(QStringLiteral("vm_toastTimer")))
        timer->stop();

    QPropertyAnimation* fadeOut = fade(toast, 0);
    QPointer<QWidget> guardedHost(host);
    QObject::connect(fadeOut, &QPropertyAnimation::finished, toast, [guardedHost, toast] {
        // The toast leaves the list only when the fade ends, so vm_activeToasts still reports it
        // while it fades out.
        if (guardedHost) VmToastList::of(guardedHost)->toasts.removeAll(toast);
        toast->hide();
        toast->deleteLater();
    });
    fadeOut->start(QAbstractAnimation::DeleteWhenStopped);
}

QList<QWidget*> vm_activeToasts(QWidget* host) {
    QList<QWidget*> toasts;
    if (!host) return toasts;
    for (const QPointer<QWidget>& toast : VmToastList::of(host)->toasts) {
        if (toast) toasts.append(toast);
    }
    return toasts;
}

// A point is used unchanged, without padding. Any value that is not a known name falls through to
// the bottom. For a 400x300 host, a 100x40 toast and a vertical padding of 10, x is 150 and y is
// 10 at the top, 140 in the centre and 250 at the bottom.
QPointF vm_originPointForPosition(QWidget* host, const QVariant& position, const QWidget* toast) {
    const int type = position.typeId();
    if (type == QMetaType::QPointF || type == QMetaType::QPoint) return position.toPointF();
    const VmToastStyle& style = VmToastManager::sharedStyle();
    const qreal hostWidth = host->width();
    const qreal hostHeight = host->height();
    const qreal toastWidth = toast->width();
    const qreal toastHeight = toast->height();
    const qreal x = style.horizontalPadding + (hostWidth - toastWidth) / 2;
    const QString name = type == QMetaType::QString ? position.toString() : QString();
    if (name.compare(QLatin1String(VmToastPositionTop), Qt::CaseInsensitive) == 0) {
        return {x, style.verticalPadding};
    }
    if (name.compare(QLatin1String(VmToastPositionCenter), Qt::CaseInsensitive) == 0) {
        return {x, style.verticalPadding + (hostHeight - toastHeight) / 2};
    }
    return {x, hostHeight - toastHeight - style.verticalPadding};
}
