// Bringing the running copy's window to the front for a later launch on X11. Window managers
// that prevent focus stealing grant a request to activate a window only when it carries the
// time of a user action no older than the focused window's last one. The later launch is that
// action: the launching copy reads the X server's time and hands it to the running copy, which
// asks for the focus with it.
#pragma once

#include <QtGlobal>

class QWidget;

// The X server's current time; 0 when the display is not X11 or the server does not answer
// within a second.
quint32 x11ServerTime();
// Asks the window manager to activate the window for a user action at `time`; nothing when
// `time` is 0 or the display is not X11.
void requestX11Activation(QWidget* window, quint32 time);
