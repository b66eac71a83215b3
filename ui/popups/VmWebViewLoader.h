// Web views made through the loadable web-engine module, which is loaded on first use.
#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>

// A web view loading the page, or null when the web engine cannot be loaded (the caller then
// shows nothing in its place). Main thread only.
QWidget* createWebView(const QUrl& url, QWidget* parent);
// The same, made through startWebEngineInSteps; the page starts loading in the turn that hands
// the view to `ready`.
void createWebViewInSteps(const QUrl& url, QWidget* parent, std::function<void(QWidget*)> ready);
// Makes the GL context the web engine shares with the windows, once; every loader of a
// web-engine module calls it first. False when no GL context can be made.
bool prepareWebEngineSharedContext();
// Starts the web engine over turns of the event loop (its GL context, `loadModule`, the engine
// with the first view `makeView` makes), each a long wait on the main thread: the windows paint
// and take input between them. `ready` gets the view or null, in a turn of its own; nothing
// runs once `parent` is destroyed. Every web-engine module's stepwise start goes through here.
void startWebEngineInSteps(QWidget* parent, std::function<void()> loadModule,
                           std::function<QWidget*()> makeView, std::function<void(QWidget*)> ready);
// Runs `load` (a web view's page load) and gives the keyboard back to the window that had it
// if the load took it away.
void keepingTheActiveWindow(const std::function<void()>& load);
// Whether the web engine has been loaded into the process.
bool isWebEngineLoaded();
