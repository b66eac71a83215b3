#include "shell/VmCoreWiring.h"

#include "popups/VmPopupCore.h"
#include "shell/VmShellCore.h"

void wireCoreCalls() {
    // The window-side bridge is not part of the build yet. Until it is, the hooks stay empty:
    // no database is opened, the start screen is shown and a rename answers that it is not
    // available. Connect VmShellCoreCalls and VmPopupCoreCalls to the bridge calls here.
    setShellCoreCalls(VmShellCoreCalls{});
    setPopupCoreCalls(VmPopupCoreCalls{});
}
