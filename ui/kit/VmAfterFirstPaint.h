// Work that waits for a widget's first frame: launch work and a panel's slow part that would
// only delay it, and the cold-start benchmark's report of it.
#pragma once

#include <functional>

class QWidget;

// Runs `work` once, on the event loop, after the first paint of `widget` has been flushed,
// or `fallbackMs` after this call if no paint has come by then (a window started minimised
// or on another workspace); a negative `fallbackMs` waits for the paint only. Nothing runs if
// the widget is destroyed first. Of two calls for one widget, the later is run first.
void runAfterFirstPaint(QWidget* widget, std::function<void()> work, int fallbackMs);
