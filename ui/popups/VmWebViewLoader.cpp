#include "popups/VmWebViewLoader.h"

#include <QCoreApplication>
#include <QLibrary>

namespace {

using CreateWebView = QWidget* (*)(QWidget*, const QUrl*);

struct Module {
    bool tried = false;
    CreateWebView create = nullptr;
};

// Main thread only.
Module& module() {
    static Module loaded;
    return loaded;
}

CreateWebView loadCreateFunction() {
    // Beside the program first (an installed copy), then where the build puts it.
    const QStringList folders{QCoreApplication::applicationDirPath(),
                              QStringLiteral(VELMORA_WEBVIEW_MODULE_DIR)};
    for (const QString& folder : folders) {
        QLibrary library(folder + QStringLiteral("/velmoraWebView"));
        if (!library.load()) continue;
        // The module stays loaded for the rest of the run: QLibrary never unloads on its own.
        if (auto create = reinterpret_cast<CreateWebView>(library.resolve("velmoraCreateWebView")))
            return create;
        library.unload();
    }
    qWarning("velmora: the web view module could not be loaded");
    return nullptr;
}

}  // namespace

void prepareWebEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QWidget* createWebView(const QUrl& url, QWidget* parent) {
    Module& loaded = module();
    if (!loaded.tried) {
        loaded.tried = true;
        loaded.create = loadCreateFunction();
    }
    return loaded.create ? loaded.create(parent, &url) : nullptr;
}

bool isWebEngineLoaded() {
    return module().create != nullptr;
}
