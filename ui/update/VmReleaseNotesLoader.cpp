/*
 * Loads the release notes module on first need and forwards the making of the view and the showing
 * of the notes to two functions resolved from it. The outcome sits in one static Module that the
 * functions here share. The web engine's shared GL context has to be prepared before the module is
 * loaded.
 */
#include "update/VmReleaseNotesLoader.h"

#include "kit/VmModuleLoader.h"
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
        // Set before the attempt, so that a failure at either step is final for the run and later
        // calls get the null pointers at once.
        loaded.tried = true;
        if (!prepareWebEngineSharedContext()) {
            qWarning("velmora: no GL context for the web engine");
            return loaded;
        }
        QFunctionPointer create = nullptr;
        QFunctionPointer show = nullptr;
        if (loadVelmoraModule(
                QStringLiteral("velmoraReleaseNotesView"),
                velmoraModuleFolders(QStringLiteral(VELMORA_RELEASE_NOTES_MODULE_DIR)),
                {{"velmoraCreateReleaseNotesView", &create}, {"velmoraShowReleaseNotes", &show}})) {
            loaded.create = reinterpret_cast<CreateView>(create);
            loaded.show = reinterpret_cast<ShowNotes>(show);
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

void createReleaseNotesViewInSteps(QWidget* parent, std::function<void(QWidget*)> ready) {
    startWebEngineInSteps(
        parent, [] { loadedModule(); }, [parent] { return createReleaseNotesView(parent); },
        std::move(ready));
}

void showReleaseNotes(QWidget* view, const QString& html) {
    const Module& loaded = loadedModule();
    if (view && loaded.show) keepingTheActiveWindow([&] { loaded.show(view, &html); });
}

bool isReleaseNotesModuleLoaded() {
    // Reads the record directly rather than through loadedModule(), so that asking doesn't itself
    // load the module.
    return module().create != nullptr;
}
