// Web views made through the loadable web-engine module, which is loaded on first use.
#pragma once

#include <QUrl>
#include <QWidget>

// A web view loading the page, or null when the web engine cannot be loaded (the caller then
// shows nothing in its place). Main thread only.
QWidget* createWebView(const QUrl& url, QWidget* parent);
// Makes the GL context the web engine shares with the windows, once; every loader of a
// web-engine module calls it first. False when no GL context can be made.
bool prepareWebEngineSharedContext();
// Whether the web engine has been loaded into the process.
bool isWebEngineLoaded();
