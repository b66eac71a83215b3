// Any view can host toasts: short-lived views that fade in, stay for a while and fade out.
// Toasts are not queued; each one shown goes away on its own timer. Main thread only.
#pragma once

#include <QList>
#include <QPointF>
#include <QVariant>
#include <QWidget>

// Shows the toast for the default duration at the default position.
void showToast(QWidget* host, QWidget* toast);
// Takes ownership of the toast; a missing toast does nothing.
void vm_showToast(QWidget* host, QWidget* toast, double duration, const QVariant& position);
// Starts the fade-out at once.
void vm_hideToast(QWidget* host, QWidget* toast);
// The toasts the host shows now, oldest first.
QList<QWidget*> vm_activeToasts(QWidget* host);
// Where a toast of its size goes on the host for that position value.
QPointF vm_originPointForPosition(QWidget* host, const QVariant& position, const QWidget* toast);
