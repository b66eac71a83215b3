// The menu bar: one menu with "Quit", "Paste", "Copy", "Close" and "Select All", and
// "Check all nodes" (Ctrl+Shift+R) added beside them.
#pragma once

#include <QString>
#include <functional>

class QMenuBar;
class QMainWindow;

// What "Check all nodes" does; the program sets it before the menu is made.
void setCheckAllNodesAction(std::function<void()> action);

// Items that parts of the window layer beyond the shell add (node backups),
// after the five and a separator, in the order added. Register before the
// menu is made.
void addAppMenuItem(const QString& title, std::function<void()> action);

// Replaces the window's menu bar.
QMenuBar* createAppMenu(QMainWindow* window);
