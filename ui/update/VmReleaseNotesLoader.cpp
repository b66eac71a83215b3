#include "update/VmReleaseNotesLoader.h"

#include <QCoreApplication>
#include <QLibrary>

#include "popups/VmWebViewLoader.h"

namespace {

using CreateView = QWidget* (*)(QWidget*);
using ShowNotes = void (*)(QWidget*, const QString*);

struct Module {
    bool tried = false;
    CreateView create = nullptr;
    ShowNotes show = nullptr;
};

// Main thread only.
Module& module() {
    static Module loaded;
    return loaded;
}

Module& loadedModule() {
    Module& loaded = module();
    if (!loaded.tried) {
        loaded.tried = true;
        if (!prepareWebEngineSharedContext()) {
            qWarning("velmora: no GL context for the web engine");
            return loaded;
        }
        // Beside the program (the update bundle), in lib/velmora/ beside its bin/ (a system
        // install), then where the build puts it.
        const QString programDir = QCoreApplication::applicationDirPath();
        const QStringList folders{programDir, programDir + QStringLiteral("/../lib/velmora"),
                                  QStringLiteral(VELMORA_RELEASE_NOTES_MODULE_DIR)};
        for (const QString& folder : folders) {
            // Stays loaded for the rest of the run: QLibrary never unloads on its own.
            QLibrary library(folder + QStringLiteral("/velmoraReleaseNotesView"));
            if (!library.load()) continue;
            auto create =
                reinterpret_cast<CreateView>(library.resolve("velmoraCreateReleaseNotesView"));
            auto show = reinterpret_cast<ShowNotes>(library.resolve("velmoraShowReleaseNotes"));
            if (create && show) {
                loaded.create = create;
                loaded.show = show;
                break;
            }
            library.unload();
        }
        if (!loaded.create) qWarning("velmora: the release notes module could not be loaded");
    }
    return loaded;
}

}  // namespace

QWidget* createReleaseNotesView(QWidget* parent) {
    const Module& loaded = loadedModule();
    return loaded.create ? loaded.create(parent) : nullptr;
}

void showReleaseNotes(QWidget* view, const QString& html) {
    const Module& loaded = loadedModule();
    if (view && loaded.show) loaded.show(view, &html);
}

bool isReleaseNotesModuleLoaded() {
    return module().create != nullptr;
}
