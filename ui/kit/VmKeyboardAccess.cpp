/*
 * Gives the program its own keyboard navigation and accessibility data. One event filter on the
 * application sees key, mouse, focus and geometry events before their targets do: it moves focus
 * on Tab, presses controls on Enter, holds back keys aimed beneath a modal scope, and schedules a
 * focus ring that is shown only while the keyboard is in use. The vm_ functions mark widgets with
 * dynamic properties, which the filter, the stop search and the accessible interface read back
 * later. It all belongs to the main thread and needs an existing QApplication.
 */
#include "kit/VmKeyboardAccess.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

#include "kit/VmColor.h"

namespace {

// Dynamic property names, so that a plain QWidget can be marked without deriving from a kit class.
constexpr const char* kRoleProperty = "vmAccessibleRole";
constexpr const char* kModalProperty = "vmModalScope";
constexpr const char* kControlProperty = "vmKeyboardControl";
constexpr const char* kSelectedProperty = "vmAccessibleSelected";
constexpr const char* kCheckedProperty = "vmAccessibleChecked";
// Space between a control's edge and its ring, and the ring's width.
constexpr int kRingGap = 2;
constexpr int kRingWidth = 2;

// A kit control with a role of its own; "Press" runs what Enter would.
class VmAccessibleControl : public QAccessibleWidget {
  public:
    VmAccessibleControl(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role) {}

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (pressable()) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override {
        if (name != pressAction() || !pressable()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // The button test comes first, so a button that also has focus parts is clicked here,
        // whereas keyPress() asks the parts first.
        if (auto* button = qobject_cast<QAbstractButton*>(widget())) {
            button->click();
        } else if (auto* parts = dynamic_cast<VmKeyboardFocusParts*>(widget())) {
            parts->activateKeyboardFocus();
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const QVariant selected = widget()->property(kSelectedProperty);
        // An unset property means the widget is not selectable at all, which differs from a stored
        // false: selectable but not selected. The checked property below works the same way.
        if (selected.isValid()) {
            state.selectable = true;
            state.selected = selected.toBool();
        }
        const QVariant checked = widget()->property(kCheckedProperty);
        if (checked.isValid()) {
            state.checkable = true;
            state.checked = checked.toBool();
        }
        return state;
    }

  private:
    bool pressable() const {
        return qobject_cast<QAbstractButton*>(widget()) ||
               dynamic_cast<VmKeyboardFocusParts*>(widget());
    }
};

// Called by Qt when it needs an interface for an object. Returning null for a widget without a
// role property lets Qt go on to its other factories, so unmarked widgets keep their standard
// interface.
QAccessibleInterface* kitAccessibleFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    const QVariant role = object->property(kRoleProperty);
    if (!role.isValid()) return nullptr;
    return new VmAccessibleControl(static_cast<QWidget*>(object),
                                   static_cast<QAccessible::Role>(role.toInt()));
}

bool isInside(const QWidget* widget, const QWidget* scope) {
    return widget && scope && (widget == scope || scope->isAncestorOf(widget));
}

// Decides whether Tab may stop at a widget and whether the ring may surround it. A widget marked
// by vm_makeKeyboardControl() is accepted before the type tests, so even a scroll area can be a
// stop when marked.
bool isKeyboardStop(const QWidget* widget) {
    if (!widget->isVisible() || !widget->isEnabled() || widget->size().isEmpty()) return false;
    if (!(widget->focusPolicy() & Qt::TabFocus)) return false;
    if (widget->property(kControlProperty).toBool()) return true;
    // Scroll areas and scroll bars take focus in Qt but are no controls of this program.
    if (qobject_cast<const QScrollBar*>(widget)) return false;
    // The two text editors derive from QAbstractScrollArea, so they have to be tested before the
    // general refusal below.
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) return !edit->isReadOnly();
    if (auto* edit = qobject_cast<const QTextEdit*>(widget)) return !edit->isReadOnly();
    if (qobject_cast<const QAbstractScrollArea*>(widget)) return false;
    return true;
}

// Siblings in reading order: lines from top to bottom, each from left to right. A widget
// joins the current line when its top lies above the middle of the line's first widget.
QList<QWidget*> inReadingOrder(QList<QWidget*> siblings) {
    std::stable_sort(siblings.begin(), siblings.end(), [](QWidget* a, QWidget* b) {
        return a->geometry().top() < b->geometry().top();
    });
    QList<QWidget*> ordered;
    qsizetype lineStart = 0;
    const auto closeLine = [&](qsizetype end) {
        auto first = siblings.begin() + lineStart;
        std::stable_sort(first, siblings.begin() + end, [](QWidget* a, QWidget* b) {
            return a->geometry().left() < b->geometry().left();
        });
        for (auto it = first; it != siblings.begin() + end; ++it)
            ordered.append(*it);
        lineStart = end;
    };
    for (qsizetype i = 1; i < siblings.size(); ++i) {
        // For a first widget at top 10 with height 20 the middle is 19: a sibling at top 18 joins
        // its line, one at 19 starts a new line.
        if (siblings[i]->geometry().top() >= siblings[lineStart]->geometry().center().y())
            closeLine(i);
    }
    // The loop closes a line only when the next one begins, so the last line is still open here.
    closeLine(siblings.size());
    return ordered;
}

// Walks depth first, so a container's own stop precedes those inside it, and its contents are
// finished before the next sibling. A hidden child is skipped with everything below it, and so are
// separate windows.
void collectStops(QWidget* container, QList<QWidget*>& stops) {
    QList<QWidget*> children;
    for (QObject* child : container->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow() && widget->isVisible()) children.append(widget);
    }
    for (QWidget* child : inReadingOrder(children)) {
        if (isKeyboardStop(child)) stops.append(child);
        collectStops(child, stops);
    }
}

// The ring around the keyboard focus; a child of the focus's window, above everything in it.
class VmFocusRingView : public QWidget {
  public:
    explicit VmFocusRingView(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("vmFocusRing"));
        // The ring lies above the controls, so without this it would catch clicks meant for them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

    // Places the ring around the target's focused part, clipped to the scrolling views that
    // show the target; hides it when nothing of it is visible.
    void placeAround(QWidget* target) {
        QRect part = target->rect();
        if (auto* parts = dynamic_cast<VmKeyboardFocusParts*>(target)) {
            const QRect focused = parts->keyboardFocusRect();
            // An empty part rectangle falls back to the whole control.
            if (!focused.isEmpty()) part = focused;
        }
        QWidget* window = parentWidget();
        // The margin is 4 on each side, so a 100x30 part at (20, 10) gets a 108x38 ring at (16,
        // 6).
        const int margin = kRingGap + kRingWidth;
        const QRect ring(target->mapTo(window, part.topLeft()) - QPoint(margin, margin),
                         part.size() + QSize(2 * margin, 2 * margin));
        QRect visible = ring & window->rect();
        for (QWidget* up = target->parentWidget(); up && up != window; up = up->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(up);
            if (!area) continue;
            QWidget* port = area->viewport();
            visible &= QRect(port->mapTo(window, QPoint(0, 0)), port->size());
        }
        if (visible.isEmpty()) {
            hide();
            return;
        }
        // Keeps the full ring relative to the clipped view. If 10 pixels are cut off at the left,
        // ring_ starts at x = -10, so that edge falls outside and no false border appears at the
        // cut.
        ring_ = ring.translated(-visible.topLeft());
        setGeometry(visible);
        raise();
        show();
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(defaultPurpleColor(), kRingWidth));
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on its path, so moving the path in by half its width keeps the whole
        // stroke inside the ring.
        const qreal half = kRingWidth / 2.0;
        painter.drawRoundedRect(QRectF(ring_).adjusted(half, half, -half, -half), 5, 5);
    }

  private:
    QRect ring_;  // in this view's coordinates; may reach past its clipped edges
};

// Gives each widget the web engine puts in a web view the view's name, once it is made.
class VmWebViewNamer : public QObject {
  public:
    // Owned by the view, so it goes away together with it.
    VmWebViewNamer(QWidget* view, const QString& name) : QObject(view), name_(name) {
        view->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Polished: fully made, unlike at ChildAdded.
        if (watched == parent() && event->type() == QEvent::ChildPolished) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType()) static_cast<QWidget*>(child)->setAccessibleName(name_);
        }
        return false;
    }

  private:
    QString name_;
};

class VmKeyboardAccess : public QObject {
  public:
    static VmKeyboardAccess* instance() {
        // A QPointer turns null when the application object deletes its child, so a later call
        // makes a new instance and does not return a dangling one.
        static QPointer<VmKeyboardAccess> shared;
        if (!shared) shared = new VmKeyboardAccess(qApp);
        return shared;
    }

    bool navigating() const { return navigating_; }

    // Gathers a burst of focus and geometry events into one placement, run once control is back in
    // the event loop. By then the focus and the layout have moved on from the middle of the change
    // that caused the request.
    void scheduleRing() {
        if (ringPending_) return;
        ringPending_ = true;
        QTimer::singleShot(0, this, [this] {
            ringPending_ = false;
            placeRing();
        });
    }

  protected:
    // Returning true swallows the event before its target sees it; false lets it continue.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                return keyPress(watched, static_cast<QKeyEvent*>(event));
            case QEvent::KeyRelease:
                return keyOutsideModal(watched);
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                if (navigating_) {
                    navigating_ = false;
                    scheduleRing();
                }
                break;
            case QEvent::FocusIn:
            case QEvent::FocusOut:
                scheduleRing();
                break;
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                // Moving or resizing an ancestor shifts the focused widget without any event of
                // its own, hence the test on whether the focus lies inside the watched widget. The
                // ring never contains the focus, so placing it does not schedule another round.
                if (navigating_ && watched->isWidgetType() &&
                    isInside(QApplication::focusWidget(), static_cast<QWidget*>(watched)))
                    scheduleRing();
                break;
            default:
                break;
        }
        return false;
    }

  private:
    explicit VmKeyboardAccess(QObject* parent) : QObject(parent) {
        QAccessible::installFactory(kitAccessibleFactory);
        qApp->installEventFilter(this);
    }

    // Keys meant for a widget beneath a shown pop-up or busy overlay go nowhere, as clicks do.
    bool keyOutsideModal(QObject* watched) const {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Windows are let through: the scope lies inside the window, so a window would otherwise
        // count as outside it.
        if (!widget || widget->isWindow()) return false;
        QWidget* scope = vm_topModalScope(widget);
        return scope && !isInside(widget, scope);
    }

    // Returns true when the key has been dealt with here. The modal check comes before the
    // navigation keys, so a widget beneath an overlay can neither move the focus nor be pressed.
    bool keyPress(QObject* watched, QKeyEvent* event) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        // Key events are sent to the focus widget first; only that delivery is looked at.
        QWidget* focused = QApplication::focusWidget();
        if (focused && widget != focused) return false;
        if (keyOutsideModal(widget)) return true;
        // Shift and the keypad flag are ignored so that Shift+Tab and the keypad's Enter are
        // recognised. Combinations with another modifier, such as Ctrl+Tab, are left to the
        // widget.
        const Qt::KeyboardModifiers mods =
            event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const int key = event->key();
        if (mods != Qt::NoModifier) return false;
        // Qt usually reports Shift+Tab as Key_Backtab; a Key_Tab that still carries Shift is
        // treated as backward too.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            navigating_ = true;
            moveFocus(widget, key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
            return true;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left ||
            key == Qt::Key_Right) {
            // Arrow keys only bring up the ring; the focused widget still receives them.
            if (!navigating_) {
                navigating_ = true;
                scheduleRing();
            }
            return false;
        }
        if (!focused) return false;
        auto* parts = dynamic_cast<VmKeyboardFocusParts*>(focused);
        auto* button = qobject_cast<QAbstractButton*>(focused);
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Parts are asked before the button case, so a control that is both activates its current
        // part on Enter or Space.
        if (parts && (enter || key == Qt::Key_Space)) {
            parts->activateKeyboardFocus();
            return true;
        }
        // Space is the button's own key; Enter presses it too.
        if (button && enter && button->isEnabled()) {
            button->click();
            return true;
        }
        return false;
    }

    // Offers the move to the control's own parts first. Only when moveKeyboardFocus() returns
    // false does the focus leave for another stop, within the top modal scope if there is one,
    // else within the whole window.
    void moveFocus(QWidget* from, bool forward) {
        QWidget* scope = vm_topModalScope(from);
        if (!scope) scope = from->window();
        auto* parts = dynamic_cast<VmKeyboardFocusParts*>(from);
        if (parts && isInside(from, scope) && parts->moveKeyboardFocus(forward)) {
            scheduleRing();
            return;
        }
        const QList<QWidget*> stops = vm_keyboardStops(scope);
        if (stops.isEmpty()) return;
        const qsizetype at = stops.indexOf(from);
        const qsizetype count = stops.size();
        // Wraps at both ends: with three stops, going back from index 0 gives (0 + 2) % 3 = 2.
        // When the current widget is not a stop, the move begins at the first or last one.
        QWidget* next = at < 0 ? (forward ? stops.first() : stops.last())
                               : stops[(at + (forward ? 1 : count - 1)) % count];
        // Continues through the outer ancestors because scroll areas can be nested, and each one
        // may need to scroll to reveal the stop.
        for (QWidget* up = next->parentWidget(); up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(up)) area->ensureWidgetVisible(next, 8, 8);
        }
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        if (auto* nextParts = dynamic_cast<VmKeyboardFocusParts*>(next))
            nextParts->enterKeyboardFocus(forward);
        scheduleRing();
    }

    void placeRing() {
        QWidget* focused = QApplication::focusWidget();
        const bool show = navigating_ && focused && isKeyboardStop(focused);
        QWidget* window = show ? focused->window() : nullptr;
        // Also covers the case of no ring to show: window is then null, differs from the ring's
        // parent, and the ring is hidden where it is. Otherwise the one ring moves to the window
        // that has the focus.
        if (ring_ && ring_->parentWidget() != window) {
            ring_->hide();
            if (window) {
                ring_->setParent(window);
                ring_->hide();
            }
        }
        if (!show) return;
        // The ring is deleted along with the window it is a child of; the QPointer then reads null
        // and a new ring is made.
        if (!ring_) ring_ = new VmFocusRingView(window);
        ring_->placeAround(focused);
    }

    bool navigating_ = false;
    bool ringPending_ = false;
    QPointer<VmFocusRingView> ring_;
};

}  // namespace

void installKeyboardAccess() {
    // Creating the instance is what installs the accessible factory and the event filter; repeated
    // calls find it already there.
    VmKeyboardAccess::instance();
}

bool isKeyboardNavigating() {
    return VmKeyboardAccess::instance()->navigating();
}

void vm_makeKeyboardControl(QWidget* control, const QString& name, QAccessible::Role role) {
    // Tab can reach the control, but a click does not take the focus to it.
    control->setFocusPolicy(Qt::TabFocus);
    control->setProperty(kControlProperty, true);
    vm_setAccessible(control, name, role);
}

void vm_setAccessible(QWidget* widget, const QString& name, QAccessible::Role role) {
    // An unset property reads as 0, which is NoRole, so a first real role always passes. The
    // property is written before the old interface is dropped, as the factory reads it when the
    // next one is made.
    if (role != QAccessible::NoRole && widget->property(kRoleProperty).toInt() != role) {
        widget->setProperty(kRoleProperty, static_cast<int>(role));
        // Qt keeps the interface made at an earlier name change (a button names itself as it
        // is made); dropped, the next query makes one with this role.
        if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    widget->setAccessibleName(name);
}

void vm_setAccessibleSelected(QWidget* row, bool selected) {
    // The validity test lets a first call with false through. Unset and false read alike, but only
    // a stored value makes the row selectable.
    if (vm_isAccessibleSelected(row) == selected && row->property(kSelectedProperty).isValid())
        return;
    row->setProperty(kSelectedProperty, selected);
    QAccessible::State changed;
    // In a state change event this bit names the state that changed, not its new value, so it is
    // true for deselection as well.
    changed.selected = true;
    QAccessibleStateChangeEvent event(row, changed);
    QAccessible::updateAccessibility(&event);
}

void vm_setWebViewName(QWidget* view, const QString& name) {
    view->setAccessibleName(name);
    // Covers the children that already exist; the namer below handles those added later.
    for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setAccessibleName(name);
    new VmWebViewNamer(view, name);
}

void vm_setAccessibleChecked(QWidget* control, bool checked) {
    const QVariant was = control->property(kCheckedProperty);
    if (was.isValid() && was.toBool() == checked) return;
    control->setProperty(kCheckedProperty, checked);
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}

bool vm_isAccessibleSelected(const QWidget* row) {
    return row && row->property(kSelectedProperty).toBool();
}

void vm_keyboardFocusPartChanged() {
    VmKeyboardAccess::instance()->scheduleRing();
}

void vm_setModalScope(QWidget* widget, bool modal) {
    widget->setProperty(kModalProperty, modal);
}

// Returns null when no visible widget below the window carries the modal mark; callers then treat
// the whole window as reachable.
QWidget* vm_topModalScope(QWidget* anyInWindow) {
    if (!anyInWindow) return nullptr;
    QWidget* top = nullptr;
    // Later children lie above earlier ones; a scope found later in this walk is on top.
    for (QWidget* widget : anyInWindow->window()->findChildren<QWidget*>()) {
        if (widget->property(kModalProperty).toBool() && widget->isVisible()) top = widget;
    }
    return top;
}

// The root itself is not listed, only what lies inside it, and a null root gives an empty list.
QList<QWidget*> vm_keyboardStops(QWidget* root) {
    QList<QWidget*> stops;
    if (root) collectStops(root, stops);
    return stops;
}

void vm_announce(QWidget* source, const QString& text) {
    if (!source || text.isEmpty()) return;
    // A name the source already has is kept, so the spoken alert may differ from the text; the
    // signal carries the text in either case.
    if (source->accessibleName().isEmpty()) source->setAccessibleName(text);
    QAccessibleEvent event(source, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
    emit VmAnnouncements::shared()->announced(source, text);
}

VmAnnouncements* VmAnnouncements::shared() {
    static QPointer<VmAnnouncements> instance;
    if (!instance) instance = new VmAnnouncements(qApp);
    return instance;
}
