// Finds the controls a screen reader could not tell apart: every control in the accessible
// tree that takes keyboard focus must have a name and a role of its own.
#pragma once

#include <QStringList>

class QWidget;

// One line per shown, focusable control (or Tab stop) under the root whose accessible name is
// empty or whose role is none or the generic "client" of a plain widget (a web view holding its
// web document aside); empty when every control is named.
QStringList vm_unnamedFocusableControls(QWidget* root);
