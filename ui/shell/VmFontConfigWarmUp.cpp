#include "shell/VmFontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

// Fontconfig publishes its configuration atomically: should Qt ask for it while this thread is
// still reading, Qt reads it too and one of the two copies is dropped, so the worst case is the
// old start-up time.
VmFontConfigWarmUp::VmFontConfigWarmUp() : thread_([] { FcInit(); }) {}

VmFontConfigWarmUp::~VmFontConfigWarmUp() {
    thread_.join();
}
