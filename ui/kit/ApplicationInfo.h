// The application's identity as the window layer shows and reports it.
#pragma once

#include <QString>

namespace ApplicationInfo {

// Reverse-domain identifier (the desktop file name the shell sets).
QString bundleIdentifier();
QString appName();
// The short version, e.g. "1.0.0".
QString appVersion();

}  // namespace ApplicationInfo
