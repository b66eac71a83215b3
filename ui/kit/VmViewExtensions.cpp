/*
 * Adds drawing and geometry behaviour to plain widgets without subclassing them, by hanging small
 * event-filter objects on them. The setters store their values in one VmLayer per view, created on
 * first use, and then refresh the mask and request a repaint; the getters only look the layer up
 * and fall back to a default when there is none. Pinning and distribution both go through
 * vm_onResize(), which applies the geometry once and again at each later resize of the parent.
 */
#include "kit/VmViewExtensions.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "kit/VmMouseMonitorView.h"

namespace {

// Paints a view's background, rounded corners and border before the view paints itself.
class VmLayer : public QObject {
  public:
    // The object name is the key by which of() and find() recognise the layer, so it must stay the
    // same in all three places. Being a child of the view, the layer is deleted with it.
    explicit VmLayer(QWidget* view) : QObject(view), view_(view) {
        setObjectName(QStringLiteral("vm_layer"));
        view->installEventFilter(this);
    }

    // Creates the layer when missing, so a view never gets two. The search covers direct children
    // only; otherwise a subview's layer could be taken for this view's own.
    static VmLayer* of(QWidget* view) {
        if (auto* layer =
                view->findChild<VmLayer*>(QStringLiteral("vm_layer"), Qt::FindDirectChildrenOnly)) {
            return layer;
        }
        return new VmLayer(view);
    }
    static const VmLayer* find(const QWidget* view) {
        return view->findChild<VmLayer*>(QStringLiteral("vm_layer"), Qt::FindDirectChildrenOnly);
    }

    QColor background;
    qreal radius = 0;
    qreal borderWidth = 0;
    QColor borderColor;
    bool clips = false;

    void changed() {
        updateMask();
        view_->update();
    }

  protected:
    // Returns false so that the view still handles each event itself. As a filter runs before the
    // view's own paint handler, whatever the view draws then lands on top of the layer.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != view_) return false;
        if (event->type() == QEvent::Paint) paint();
        if (event->type() == QEvent::Resize && clips) updateMask();
        return false;
    }

  private:
    // The corner radius shrinks with the inset to keep the curves concentric: radius 8 with inset
    // 1 gives 7, and an inset larger than the radius gives square corners.
    QPainterPath outline(qreal inset) const {
        QPainterPath path;
        const QRectF box = QRectF(view_->rect()).adjusted(inset, inset, -inset, -inset);
        path.addRoundedRect(box, std::max<qreal>(0, radius - inset),
                            std::max<qreal>(0, radius - inset));
        return path;
    }

    void paint() {
        if (!background.isValid() && borderWidth <= 0) return;
        QPainter painter(view_);
        painter.setRenderHint(QPainter::Antialiasing);
        if (background.isValid() && background.alpha() > 0) {
            painter.fillPath(outline(0), background);
        }
        if (borderWidth > 0 && borderColor.isValid()) {
            QPen pen(borderColor, borderWidth);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // A pen is centred on its path, so moving the path in by half the width keeps the
            // whole border inside the view: a 2-wide border runs along inset 1 and covers 0 to 2.
            painter.drawPath(outline(borderWidth / 2));
        }
    }

    void updateMask() {
        if (!clips) {
            view_->clearMask();
            return;
        }
        // The mask is a fixed shape in whole pixels, which is why eventFilter() must rebuild it on
        // resize while clips is set.
        view_->setMask(QRegion(outline(0).toFillPolygon().toPolygon()));
    }

    QWidget* view_;
};

class VmResizeWatcher : public QObject {
  public:
    // Lives as a child of the owner, so deleting the owner ends the callbacks. The watched widget
    // may go first; the QPointer then turns null.
    VmResizeWatcher(QWidget* watched, QObject* owner, std::function<void()> onResize)
        : QObject(owner), watched_(watched), onResize_(std::move(onResize)) {
        watched->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == watched_ && event->type() == QEvent::Resize) onResize_();
        return false;
    }

  private:
    QPointer<QWidget> watched_;
    std::function<void()> onResize_;
};

}  // namespace

void vm_setBackgroundColor(QWidget* view, const QColor& color) {
    VmLayer* layer = VmLayer::of(view);
    layer->background = color;
    layer->changed();
}

QColor vm_backgroundColor(const QWidget* view) {
    const VmLayer* layer = VmLayer::find(view);
    return layer ? layer->background : QColor();
}

void setCornerRadius(QWidget* view, qreal radius) {
    VmLayer* layer = VmLayer::of(view);
    layer->radius = radius;
    layer->changed();
}

qreal cornerRadius(const QWidget* view) {
    const VmLayer* layer = VmLayer::find(view);
    return layer ? layer->radius : 0;
}

void vm_setBorder(QWidget* view, qreal width, const QColor& color) {
    VmLayer* layer = VmLayer::of(view);
    layer->borderWidth = width;
    layer->borderColor = color;
    layer->changed();
}

qreal vm_borderWidth(const QWidget* view) {
    const VmLayer* layer = VmLayer::find(view);
    return layer ? layer->borderWidth : 0;
}

QColor vm_borderColor(const QWidget* view) {
    const VmLayer* layer = VmLayer::find(view);
    return layer ? layer->borderColor : QColor();
}

void vm_setClipsToBounds(QWidget* view, bool clips) {
    VmLayer* layer = VmLayer::of(view);
    layer->clips = clips;
    layer->changed();
}

void vm_onResize(QWidget* watched, QObject* owner, std::function<void()> onResize) {
    // Must run before the next line, which moves the function away. Each call adds a further
    // watcher and replaces none.
    onResize();
    new VmResizeWatcher(watched, owner, std::move(onResize));
}

void vm_pinToParent(QWidget* view) {
    QWidget* parent = view->parentWidget();
    if (!parent) return;
    QPointer<QWidget> pinned(view);
    vm_onResize(parent, view, [pinned, parent] {
        // The watcher stays on the original parent, so after the view moves to another parent this
        // test stops it from taking the old parent's size.
        if (pinned && pinned->parentWidget() == parent) pinned->setGeometry(parent->rect());
    });
}

VmMouseMonitorView* addMouseMonitor(QWidget* view, std::function<void(int, QWidget*)> callback) {
    auto* monitor = new VmMouseMonitorView(VmMouseMonitorView::kEnterExit, view);
    monitor->setWatchedView(view);
    vm_pinToParent(monitor);
    // Puts the monitor above the children the view has at this moment; ones added later are
    // stacked over it.
    monitor->raise();
    monitor->show();
    QPointer<QWidget> host(view);
    monitor->vmMouseEventBlock = [host, callback = std::move(callback)](int type) {
        if (host && callback) callback(type, host);
    };
    return monitor;
}

void vm_distributeAxis(const QList<QWidget*>& views, int axis, qreal spacing, qreal leadingInset,
                       qreal trailingInset) {
    if (views.isEmpty() || !views.first()->parentWidget()) return;
    QWidget* parent = views.first()->parentWidget();
    // Guarded pointers, because views can be deleted between two resizes. A deleted view still
    // counts, so its slot stays empty and the others keep their places.
    QList<QPointer<QWidget>> tracked(views.begin(), views.end());
    const bool horizontal = axis == 0;
    // Captures by value because the function outlives this call. The first view owns the watcher,
    // so the distribution follows the parent for as long as that view exists.
    vm_onResize(parent, views.first(), [=] {
        const qreal length = horizontal ? parent->width() : parent->height();
        const qsizetype count = tracked.size();
        const qreal each =
            (length - leadingInset - trailingInset - spacing * static_cast<qreal>(count - 1)) /
            static_cast<qreal>(count);
        for (qsizetype i = 0; i < count; ++i) {
            QWidget* view = tracked[i];
            if (!view) continue;
            // Both edges are rounded, not the size, so errors don't add up. Length 320, three
            // views, spacing 10 and insets of 20 give 86.67 each: the views span 20–107, 117–203
            // and 213–300, making them 87, 86 and 87 wide.
            const int start = qRound(leadingInset + static_cast<qreal>(i) * (each + spacing));
            const int end = qRound(leadingInset + static_cast<qreal>(i) * (each + spacing) + each);
            QRect frame = view->geometry();
            if (horizontal) {
                // setLeft() keeps the right edge and so changes the width; the width has to be set
                // after it.
                frame.setLeft(start);
                frame.setWidth(end - start);
            } else {
                frame.setTop(start);
                frame.setHeight(end - start);
            }
            view->setGeometry(frame);
        }
    });
}
