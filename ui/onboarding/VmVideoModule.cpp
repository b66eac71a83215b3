/*
 * Loads the video module on the first request for a player and keeps its factory function in one
 * process-wide record. Later requests reuse that outcome, whether it succeeded or failed.
 */
#include "onboarding/VmVideoModule.h"

#include "kit/VmModuleLoader.h"
#include "onboarding/VmVideoPlayback.h"

namespace {

struct Module {
    bool tried = false;
    QStringList folders;  // where to look instead of the usual places, when not empty
    VmCreateVideoPlayback create = nullptr;
};

// Main thread only.
Module& module() {
    static Module loaded;
    return loaded;
}

Module& loadedModule() {
    Module& loaded = module();
    if (loaded.tried) return loaded;
    // Set before loading, so a failure is remembered too: no second attempt and no repeated
    // warning.
    loaded.tried = true;
    const QStringList folders =
        !loaded.folders.isEmpty() ? loaded.folders
                                  : velmoraModuleFolders(QStringLiteral(VELMORA_VIDEO_MODULE_DIR));
    QFunctionPointer create = nullptr;
    if (loadVelmoraModule(QStringLiteral("velmoraVideoPlayer"), folders,
                          {{"velmoraCreateVideoPlayback", &create}})) {
        loaded.create = reinterpret_cast<VmCreateVideoPlayback>(create);
        return loaded;
    }
    qWarning("velmora: the video module could not be loaded");
    return loaded;
}

}  // namespace

VmVideoPlayback* createVideoPlayback(QWidget* parent, const QString& path,
                                     std::function<void()> changed) {
    const Module& loaded = loadedModule();
    // The arguments cross as pointers to this function's parameters, valid only during the call.
    return loaded.create ? loaded.create(parent, &path, &changed) : nullptr;
}

// Reads the record without triggering a load.
bool isVideoModuleLoaded() {
    return module().create != nullptr;
}

void setVideoModuleFolders(const QStringList& folders) {
    module().folders = folders;
}
