// The release notes' web view, made through a loadable module that is loaded on first use.
#pragma once

#include <QString>
#include <QWidget>

// A web view that paints its pages dark with white text, or null when the web engine cannot
// be loaded (the window then shows no notes). Main thread only.
QWidget* createReleaseNotesView(QWidget* parent);
// Loads the notes as an HTML text with no base address.
void showReleaseNotes(QWidget* view, const QString& html);
// Whether the module has been loaded into the process.
bool isReleaseNotesModuleLoaded();
