#include "onboarding/VmVideoModule.h"

#include <QCoreApplication>
#include <QLibrary>

#include "onboarding/VmVideoPlayback.h"

namespace {

struct Module {
    bool tried = false;
    QStringList folders;  // where to look instead of the usual places, when not empty
    VmCreateVideoPlayback create = nullptr;
    VmGrabVideoStill grab = nullptr;
};

// Main thread only.
Module& module() {
    static Module loaded;
    return loaded;
}

Module& loadedModule() {
    Module& loaded = module();
    if (loaded.tried) return loaded;
    loaded.tried = true;
    // Beside the program (the update bundle), in lib/velmora/ beside its bin/ (a system
    // install), then where the build puts it.
    const QString programDir = QCoreApplication::applicationDirPath();
    const QStringList folders =
        !loaded.folders.isEmpty()
            ? loaded.folders
            : QStringList{programDir, programDir + QStringLiteral("/../lib/velmora"),
                          QStringLiteral(VELMORA_VIDEO_MODULE_DIR)};
    for (const QString& folder : folders) {
        // Stays loaded for the rest of the run: QLibrary never unloads on its own.
        QLibrary library(folder + QStringLiteral("/velmoraVideoPlayer"));
        if (!library.load()) continue;
        auto create =
            reinterpret_cast<VmCreateVideoPlayback>(library.resolve("velmoraCreateVideoPlayback"));
        auto grab = reinterpret_cast<VmGrabVideoStill>(library.resolve("velmoraGrabVideoStill"));
        if (create && grab) {
            loaded.create = create;
            loaded.grab = grab;
            return loaded;
        }
        library.unload();
    }
    qWarning("velmora: the video module could not be loaded");
    return loaded;
}

}  // namespace

VmVideoPlayback* createVideoPlayback(QWidget* parent, const QString& path,
                                     std::function<void()> changed) {
    const Module& loaded = loadedModule();
    return loaded.create ? loaded.create(parent, &path, &changed) : nullptr;
}

bool grabVideoStill(const QString& path, double seconds, std::function<void(QImage)> done) {
    const Module& loaded = loadedModule();
    if (!loaded.grab) return false;
    loaded.grab(&path, seconds, &done);
    return true;
}

bool isVideoModuleLoaded() {
    return module().create != nullptr;
}

void setVideoModuleFolders(const QStringList& folders) {
    module().folders = folders;
}
