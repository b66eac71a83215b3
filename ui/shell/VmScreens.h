// Makers of the screens and the side menu that the shell hosts. The screens' own folders
// register their makers at start; until then clearly named placeholders stand in.
#pragma once

#include <QWidget>
#include <functional>

struct VmScreenMakers {
    // The start screen (BeginningView).
    std::function<QWidget*()> startScreen;
    // The node screen (VmNodeManagerView), which reads the selected node itself.
    std::function<QWidget*()> nodeScreen;
    // The side menu (VmMenuView); `addNodeBlock` runs on "Add new provider nodes".
    std::function<QWidget*(std::function<void()> addNodeBlock)> menuView;
};

// Replaces the makers that are set in `makers`; the others stay.
void registerScreenMakers(const VmScreenMakers& makers);
const VmScreenMakers& screenMakers();
