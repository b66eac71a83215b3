/*
 * Registers a maker that builds a new VmMenuView on each call and moves the caller's add-node
 * callback into it.
 */
#include "menu/MenuScreens.h"

#include "menu/VmMenuView.h"
#include "shell/VmScreens.h"

void registerMenuView() {
    VmScreenMakers makers;
    makers.menuView = [](std::function<void()> addNodeBlock) {
        auto* menu = new VmMenuView;
        menu->addNodeBlock = std::move(addNodeBlock);
        return static_cast<QWidget*>(menu);
    };
    registerScreenMakers(makers);
}
