/*
 * Collects menu entries and the node check's action in function-local statics, then builds the
 * menu bar from them in one pass. Added items are copied into the menu as it is built, whereas the
 * node check's action is looked up at each click. Edit commands hold no target of their own and go
 * to whichever widget has the focus when they are triggered.
 */
#include "shell/VmAppMenu.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <functional>
#include <vector>

namespace {

struct AddedItem {
    QString title;
    std::function<void()> action;
};
// Main thread only.
std::vector<AddedItem>& addedItems() {
    // Created on first use, so registering works even during static initialization.
    static std::vector<AddedItem> items;
    return items;
}

// The edit actions go to the focused text, whatever kind of text widget it is.
void sendToFocusedText(const char* slot) {
    // The slot is found by name at run time, because text widgets such as QLineEdit and QTextEdit
    // share no base class with these slots. A focused widget without the slot is left alone, apart
    // from a warning by Qt; with no focus nothing happens.
    if (QWidget* focused = QApplication::focusWidget())
        QMetaObject::invokeMethod(focused, slot, Qt::DirectConnection);
}

std::function<void()>& checkAllNodesAction() {
    static std::function<void()> action;  // main thread only
    return action;
}

}  // namespace

void setCheckAllNodesAction(std::function<void()> action) {
    checkAllNodesAction() = std::move(action);
}

void addAppMenuItem(const QString& title, std::function<void()> action) {
    for (AddedItem& item : addedItems()) {
        // The title is the identity: adding "A", "B" and then "A" again leaves two entries, with
        // "A" still first but running the newer action.
        if (item.title == title) {
            item.action = std::move(action);
            return;
        }
    }
    addedItems().push_back({title, std::move(action)});
}

QMenuBar* createAppMenu(QMainWindow* window) {
    // Made without a parent; setMenuBar at the end hands it to the window.
    auto* bar = new QMenuBar;
    bar->setObjectName(QStringLiteral("appMenuBar"));
    bar->setStyleSheet(
        QStringLiteral("QMenuBar { background: #1A1A1A; color: #CCCCCC; }"
                       "QMenuBar::item:selected { background: #2D2B32; }"
                       "QMenu { background: #2D2B32; color: #FFFFFF; border: 1px solid #38373A; }"
                       "QMenu::item:selected { background: #8A4DEF; }"));
    // Where the platform shows no application menu, the one menu carries the program's name.
    QMenu* menu = bar->addMenu(QStringLiteral("Velmora Node Manager"));
    menu->setObjectName(QStringLiteral("appMenu"));

    struct Item {
        const char* title;
        QKeyCombination key;
        std::function<void()> action;
    };
    const Item items[] = {
        {"Quit", Qt::CTRL | Qt::Key_Q, [] { QApplication::quit(); }},
        {"Paste", Qt::CTRL | Qt::Key_V, [] { sendToFocusedText("paste"); }},
        {"Copy", Qt::CTRL | Qt::Key_C, [] { sendToFocusedText("copy"); }},
        {"Close", Qt::CTRL | Qt::Key_W,
         [] {
             // Closes the active window, which may be a dialog and not the window that owns this
             // menu.
             if (QWidget* active = QApplication::activeWindow()) active->close();
         }},
        {"Select All", Qt::CTRL | Qt::Key_A, [] { sendToFocusedText("selectAll"); }},
    };
    for (const Item& item : items) {
        QAction* action = menu->addAction(QString::fromLatin1(item.title));
        action->setShortcut(QKeySequence(item.key));
        // The connection keeps its own copy of the function, so the local array may go out of
        // scope. With the action as context, it ends when the action is destroyed.
        QObject::connect(action, &QAction::triggered, action, item.action);
    }
    // The application's own five come first; what later work added follows a separator.
    menu->addSeparator();
    QAction* checkAll = menu->addAction(QStringLiteral("Check all nodes"));
    checkAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    QObject::connect(checkAll, &QAction::triggered, checkAll, [] {
        // Read at the click, so an action set or replaced after the menu was built still takes
        // effect; while it is empty the entry does nothing.
        if (checkAllNodesAction()) checkAllNodesAction()();
    });
    // An item registered or replaced after this loop does not reach this menu.
    for (const AddedItem& item : addedItems()) {
        QAction* action = menu->addAction(item.title);
        QObject::connect(action, &QAction::triggered, action, item.action);
    }
    // The window takes ownership of the bar and deletes the one it had.
    window->setMenuBar(bar);
    return bar;
}
