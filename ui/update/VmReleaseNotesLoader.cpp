#include "update/VmReleaseNotesLoader.h"

#include "kit/VmModuleLoader.h"
#include "kit/VmRunInTurns.h"
#include "popups/VmWebViewLoader.h"

#include <QPointer>
#include <memory>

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
    auto view = std::make_shared<QPointer<QWidget>>();
    const auto makeContext = [] {
        if (!module().tried) prepareWebEngineSharedContext();
    };
    const auto loadModule = [] { loadedModule(); };
    // The engine itself starts with the first view.
    const auto startEngine = [view, parent] { *view = createReleaseNotesView(parent); };
    const auto handOver = [view, ready = std::move(ready)] { ready(*view); };
    runInTurns(parent, {makeContext, loadModule, startEngine, handOver});
}

void showReleaseNotes(QWidget* view, const QString& html) {
    const Module& loaded = loadedModule();
    if (view && loaded.show) keepingTheActiveWindow([&] { loaded.show(view, &html); });
}

bool isReleaseNotesModuleLoaded() {
    return module().create != nullptr;
}
