// The window layer's shared functions: thread hops, clipboard, URLs, tips and the version.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

// The main window's content view, on which pop-ups, tips and the busy overlay are shown;
// null before the shell has registered its window.
QWidget* mainContentView();

// Runs the callback on the main thread: at once when already there, else queued.
void runOnMainThread(std::function<void()> callback);
// Runs the callback on a worker of the shared thread pool.
void runInBackground(std::function<void()> callback);
// Runs the callback on the main thread after `seconds`.
void runOnMainAfter(double seconds, std::function<void()> callback);

// Replaces the clipboard's contents by one text.
void copyToPasteboard(const QString& text);
// Opens the address with the system's default handler (browser, mail program).
void openUrl(const QString& url);
// Shows the message in a tip box as a toast over mainContentView.
void showTip(const QString& message);

// The core's commit id reaches the kit through this source, registered by the shell.
void setCommitIdSource(std::function<QString()> source);
// The short version and the core's commit id joined as "<version>_<commit id>".
QString appVersionString();
