// Program-wide set-up shared by the application and the gallery.
#pragma once

#include <QString>

// Whether a display can be opened; otherwise `why` says what is missing.
bool hasDisplay(QString* why);
// Settings that must be made before the application object exists.
void prepareApplicationAttributes();
// Name, version, icon and font; call once the application object exists.
void configureApplicationIdentity();
