#include "popups/VmWebViewLoader.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QOpenGLContext>

// QtGui's setter of the context every GL user shares (exported, not in the public headers).
void qt_gl_set_global_share_context(QOpenGLContext* context);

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
    if (!prepareWebEngineSharedContext()) {
        qWarning("velmora: no GL context for the web engine");
        return nullptr;
    }
    // Beside the program (the update bundle), in lib/velmora/ beside its bin/ (a system
    // install), then where the build puts it.
    const QString programDir = QCoreApplication::applicationDirPath();
    const QStringList folders{programDir, programDir + QStringLiteral("/../lib/velmora"),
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

// The web engine draws through a GL context shared with the windows. Made here, just before
// the engine is loaded, rather than at start: the GL driver alone costs tens of megabytes.
bool prepareWebEngineSharedContext() {
    if (QOpenGLContext::globalShareContext()) return true;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    if (!context->create()) {
        delete context;
        return false;
    }
    qt_gl_set_global_share_context(context);
    return true;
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
