// A notice on the desktop, outside the window: through the tray icon where there is one,
// else through the desktop's notification service. Main thread only.
#pragma once

#include <QString>

class QSystemTrayIcon;

// The tray icon that shows notices; null: the notification service shows them.
void setDesktopNoticeTray(QSystemTrayIcon* tray);
// False when neither could show it (no tray and no notification service).
bool showDesktopNotice(const QString& title, const QString& body);
