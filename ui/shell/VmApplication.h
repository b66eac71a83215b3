// Program-wide set-up shared by the application and the gallery.
#pragma once

#include <QString>

// Whether a display can be opened; otherwise `why` says what is missing.
bool hasDisplay(QString* why);
// Name, version, icon and font; call once the application object exists.
void configureApplicationIdentity();
