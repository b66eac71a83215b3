// Work the launch can leave until the window's first frame is drawn: it then no longer
// delays that frame. A window that is never painted (started minimised, on another
// workspace) still gets the work, after a bounded wait.
#pragma once

#include <functional>

class QWidget;

// Runs `work` once, on the event loop, after the first paint of `window` has been
// flushed, or `fallbackMs` after this call if no paint has come by then. Nothing runs if
// the window is destroyed first.
void runAfterFirstPaint(QWidget* window, std::function<void()> work, int fallbackMs = 1000);
