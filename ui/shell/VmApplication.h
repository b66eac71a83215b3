// Program-wide set-up shared by the application and the gallery.
#pragma once

#include <QString>

// Whether a display can be opened; otherwise `why` says what is missing.
bool hasDisplay(QString* why);
// Name, version, style and font; call once the application object exists, before any widget.
void configureApplicationIdentity();
// The windows' icon. Drawing it takes milliseconds and no first frame shows it (the desktop
// file names the icon too), so the launch sets it after the main window's first paint.
void installApplicationIcon();
