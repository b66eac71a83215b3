// The how-to video through the loadable video module, which is loaded on first use. When it
// cannot be loaded (one line is logged) the video tile shows no still and no video panel opens.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class VmVideoPlayback;

// A player of the file in a new child of `parent`, playing once from the start at once, or
// null when the module cannot be loaded. `changed` runs whenever the duration, the position or
// the playing state changes. Main thread only.
VmVideoPlayback* createVideoPlayback(QWidget* parent, const QString& path,
                                     std::function<void()> changed);
// Hands the frame of the file shown at `seconds` to `done`, once, later, on the main thread (a
// null image when it cannot be decoded). False, and nothing is called, when the module cannot
// be loaded. Main thread only.
bool grabVideoStill(const QString& path, double seconds, std::function<void(QImage)> done);
// Whether the module has been loaded into the process.
bool isVideoModuleLoaded();
// Looks for the module only in these folders instead of the usual places; call before its
// first use (tests).
void setVideoModuleFolders(const QStringList& folders);
