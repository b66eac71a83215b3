// Work that waits for a window's first frame: launch work that would only delay it, and the
// cold-start benchmark's report of it.
#pragma once

#include <functional>

class QWidget;

// Runs `work` once, on the event loop, after the first paint of `window` has been flushed,
// or `fallbackMs` after this call if no paint has come by then (a window started minimised
// or on another workspace); a negative `fallbackMs` waits for the paint only. Nothing runs if
// the window is destroyed first. Of two calls for one window, the later is run first.
void runAfterFirstPaint(QWidget* window, std::function<void()> work, int fallbackMs);
