/*
 * Holds the one shared set of screen makers, which starts with the placeholders and is overwritten
 * field by field on registration.
 */
#include "shell/VmScreens.h"

#include "shell/VmPlaceholderScreens.h"

namespace {

// Main thread only.
VmScreenMakers& makers() {
    static VmScreenMakers current{
        [] { return static_cast<QWidget*>(new PlaceholderStartScreen); },
        [] { return static_cast<QWidget*>(new PlaceholderNodeScreen); },
        [](std::function<void()> addNodeBlock) {
            return static_cast<QWidget*>(new PlaceholderMenuView(std::move(addNodeBlock)));
        },
    };
    return current;
}

}  // namespace

// Affects screens made from now on; one already shown stays. An empty function is skipped, so it
// cannot clear a maker.
void registerScreenMakers(const VmScreenMakers& update) {
    if (update.startScreen) makers().startScreen = update.startScreen;
    if (update.nodeScreen) makers().nodeScreen = update.nodeScreen;
    if (update.menuView) makers().menuView = update.menuView;
}

const VmScreenMakers& screenMakers() {
    return makers();
}
