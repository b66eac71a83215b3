// What each gallery program of the main window does before it draws. Each program defines
// VELMORA_GALLERY_DIR, its default output folder.
#pragma once

#include <unistd.h>
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>

#include "gallery/GalleryAudit.h"
#include "shell/VmApplication.h"

// Checks for a display and points the program's data at `home`, so that it draws a first launch
// of its own and never touches the user's nodes. False, after saying why, without a display.
// Call before the application object is made.
inline bool prepareGalleryRun(const char* program, const QTemporaryDir& home) {
    QString why;
    if (!hasDisplay(&why)) {
        std::fprintf(stderr, "%s: no display found (%s); run it with xvfb-run -a.\n", program,
                     qPrintable(why));
        return false;
    }
    // The web engine's sandbox refuses to run as root (containers, CI).
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QDir(home.path()).filePath(QString::fromLatin1(name)).toLocal8Bit());
    return true;
}

// The output folder, made if missing: the first argument, else the build's gallery/ folder.
// Empty, after saying why, when it cannot be made.
inline QString galleryFolder(const char* program, int argc, char** argv) {
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VELMORA_GALLERY_DIR);
    if (QDir().mkpath(folder)) return folder;
    std::fprintf(stderr, "%s: cannot make %s\n", program, qPrintable(folder));
    return {};
}
