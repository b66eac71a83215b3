// The menu bar: one menu with "Quit", "Paste", "Copy", "Close" and "Select All".
#pragma once

class QMenuBar;
class QMainWindow;

// Replaces the window's menu bar.
QMenuBar* createAppMenu(QMainWindow* window);
