/*
 * Builds a maker that creates a fresh node screen and registers it.
 */
#include "node/NodeScreens.h"

#include "node/VmNodeManagerView.h"
#include "shell/VmScreens.h"

void registerNodeScreens() {
    VmScreenMakers makers;
    makers.nodeScreen = [] { return static_cast<QWidget*>(new VmNodeManagerView); };
    registerScreenMakers(makers);
}
