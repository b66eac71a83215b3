// Helpers every view can use: a drawn background with rounded corners and a border
// (what a backing layer gives on other platforms), pinning, hover monitoring and
// equal-size distribution.
#pragma once

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>

class VmMouseMonitorView;

// Background, corner radius and border are painted under the view's own drawing and
// remembered on the view.
void vm_setBackgroundColor(QWidget* view, const QColor& color);
QColor vm_backgroundColor(const QWidget* view);  // invalid when never set
void setCornerRadius(QWidget* view, qreal radius);
qreal cornerRadius(const QWidget* view);
void vm_setBorder(QWidget* view, qreal width, const QColor& color);
qreal vm_borderWidth(const QWidget* view);
QColor vm_borderColor(const QWidget* view);
// Cuts the view and its subviews to its rounded bounds.
void vm_setClipsToBounds(QWidget* view, bool clips);

// Calls onResize (at once and) whenever `watched` changes size, for as long as `owner` lives.
void vm_onResize(QWidget* watched, QObject* owner, std::function<void()> onResize);
// Keeps the view's frame equal to its parent's bounds.
void vm_pinToParent(QWidget* view);

// Lays a transparent enter/exit monitor over the whole view; clicks still reach the view.
// The callback receives the event type (0 down, 1 up, 2 moved, 3 entered, 4 exited) and the view.
VmMouseMonitorView* addMouseMonitor(QWidget* view, std::function<void(int, QWidget*)> callback);

// Views sharing one parent get equal sizes along the axis (0 horizontal, 1 vertical): the first
// starts at the leading inset, each next one `spacing` after the previous, the last ends at the
// trailing inset. The positions follow the parent's size from then on.
void vm_distributeAxis(const QList<QWidget*>& views, int axis, qreal spacing, qreal leadingInset,
                       qreal trailingInset);
