// The how-to video through the loadable video module, which is loaded on first use. When it
// cannot be loaded (one line is logged) no video panel opens.
#pragma once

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
// Whether the module has been loaded into the process.
bool isVideoModuleLoaded();
// Looks for the module only in these folders instead of the usual places; call before its
// first use (tests).
void setVideoModuleFolders(const QStringList& folders);
