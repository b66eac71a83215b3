// Keyboard-only use and screen readers for the whole window layer: Tab moves through the
// controls in reading order (kept inside the top pop-up), Enter and Space press the focused
// control, a focus ring in the accent colour marks keyboard focus, and controls carry
// accessible names and roles. Mouse use looks and behaves exactly as without it.
#pragma once

#include <QAccessible>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

class QWidget;

// A control whose keyboard focus is only a part of it (one link of a text, one row of a list):
// the ring is drawn around that part, and Tab may move inside it before leaving it.
class VmKeyboardFocusParts {
  public:
    virtual ~VmKeyboardFocusParts() = default;
    // The focused part in the control's own coordinates; empty for the whole control.
    virtual QRect keyboardFocusRect() const = 0;
    // Tab entering the control: start at the first (forward) or last part.
    virtual void enterKeyboardFocus(bool forward) = 0;
    // Tab inside the control: true when it moved to another part, false to leave the control.
    virtual bool moveKeyboardFocus(bool forward) = 0;
    // Enter or Space on the focused part.
    virtual void activateKeyboardFocus() = 0;
};

// Installs the application-wide handling once; later calls do nothing. Needs a QApplication.
void installKeyboardAccess();
// True from a Tab, Backtab or arrow key until the next mouse press: only then is the ring shown
// and does a pop-up put the keyboard on its first control.
bool isKeyboardNavigating();
// Makes the control a Tab stop (never a click-focus one, so a mouse click shows nothing new)
// and gives it an accessible name; a role other than NoRole replaces the widget's own.
void vm_makeKeyboardControl(QWidget* control, const QString& name,
                            QAccessible::Role role = QAccessible::NoRole);
// Gives a widget an accessible name and, other than NoRole, a role, without making it a Tab stop.
void vm_setAccessible(QWidget* widget, const QString& name,
                      QAccessible::Role role = QAccessible::NoRole);
// A list row tells screen readers whether it is the selected one.
void vm_setAccessibleSelected(QWidget* row, bool selected);
bool vm_isAccessibleSelected(const QWidget* row);
// Names a web view for screen readers, with the widget the web engine makes inside it (once a
// page loads) to take the keyboard; the page itself is read through the engine's own tree.
void vm_setWebViewName(QWidget* view, const QString& name);
// A control drawn as a check box tells screen readers whether it is checked.
void vm_setAccessibleChecked(QWidget* control, bool checked);
// The focused part of a VmKeyboardFocusParts control changed: the ring follows it.
void vm_keyboardFocusPartChanged();
// Marks a widget as modal: while it is shown and marked, Tab stays inside it and keys meant for
// widgets beneath it go nowhere (the pop-ups, the busy overlay). A pop-up that is fading out
// unmarks itself.
void vm_setModalScope(QWidget* widget, bool modal = true);
// The innermost shown modal widget in the window, or null.
QWidget* vm_topModalScope(QWidget* anyInWindow);
// The Tab stops inside the root, in reading order (top to bottom, then left to right, container
// by container).
QList<QWidget*> vm_keyboardStops(QWidget* root);
// Has screen readers announce the text (an alert event from the source widget).
void vm_announce(QWidget* source, const QString& text);

// Tells of each announcement as it is made, whether or not a screen reader listens (the
// platform raises the alert event only while one does).
class VmAnnouncements : public QObject {
    Q_OBJECT
  public:
    static VmAnnouncements* shared();

  signals:
    void announced(QWidget* source, const QString& text);

  private:
    using QObject::QObject;
};
