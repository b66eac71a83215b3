// The one place where the window layer is connected to the core and its screens are handed to
// the shell. The program, the gallery programs and the window tests all start from it, so that
// what they show is what the program shows.
#pragma once

#include "shell/VmStoreOpening.h"

// Fills the shell's, the panels' and the kit's core hooks (the commit id) from the bridge and
// registers the start screen, the side menu and the node screen; call once before the launch
// sequence.
void wireWindowLayer();

// The node database's open and its alert handler's registration, for the launch to start
// before anything else is wired.
VmStoreOpening::Core storeOpeningCore();
