// The release notes' web view, made through a loadable module that is loaded on first use.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

// A web view that paints its pages dark with white text, or null when the web engine cannot
// be loaded (the window then shows no notes). Main thread only.
QWidget* createReleaseNotesView(QWidget* parent);
// The same, made through startWebEngineInSteps (popups/VmWebViewLoader.h).
void createReleaseNotesViewInSteps(QWidget* parent, std::function<void(QWidget*)> ready);
// Loads the notes as an HTML text with no base address.
void showReleaseNotes(QWidget* view, const QString& html);
// Whether the module has been loaded into the process.
bool isReleaseNotesModuleLoaded();
