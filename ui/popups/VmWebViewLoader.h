// Web views made through the loadable web-engine module, which is loaded on first use.
#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>

// A web view loading the page, or null when the web engine cannot be loaded (the caller then
// shows nothing in its place). Main thread only.
QWidget* createWebView(const QUrl& url, QWidget* parent);
// The same, with the web engine's start split over turns of the event loop (its GL context,
// its module, the engine with the view, the page), each a long wait on the main thread: the
// window paints and takes input between them. `ready` gets the view (its page loading) or
// null; never called if `parent` is destroyed first. Main thread only.
void createWebViewInSteps(const QUrl& url, QWidget* parent, std::function<void(QWidget*)> ready);
// Makes the GL context the web engine shares with the windows, once; every loader of a
// web-engine module calls it first. False when no GL context can be made.
bool prepareWebEngineSharedContext();
// Runs `load` (a web view's page load) and gives the keyboard back to the window that had it
// if the load took it away.
void keepingTheActiveWindow(const std::function<void()>& load);
// Whether the web engine has been loaded into the process.
bool isWebEngineLoaded();
