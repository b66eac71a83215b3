#include "shell/VmFontConfigWarmUp.h"

#include <dlfcn.h>

// Fontconfig comes with Qt Gui, which the program links, so it is looked up rather than linked:
// a Qt without it starts as before. Fontconfig publishes its configuration atomically: should Qt
// ask for it while this thread is still reading, Qt reads it too and one copy is dropped.
VmFontConfigWarmUp::VmFontConfigWarmUp() {
    using FcInitFunction = int (*)();
    if (auto fcInit = reinterpret_cast<FcInitFunction>(dlsym(RTLD_DEFAULT, "FcInit")))
        thread_ = std::thread([fcInit] { fcInit(); });
}

VmFontConfigWarmUp::~VmFontConfigWarmUp() {
    if (thread_.joinable()) thread_.join();
}
