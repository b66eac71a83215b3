#include "popups/VmWebViewLoader.h"

#include "kit/VmModuleLoader.h"

#include <QCoreApplication>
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
    QFunctionPointer create = nullptr;
    if (loadVelmoraModule(QStringLiteral("velmoraWebView"),
                          velmoraModuleFolders(QStringLiteral(VELMORA_WEBVIEW_MODULE_DIR)),
                          {{"velmoraCreateWebView", &create}})) {
        return reinterpret_cast<CreateWebView>(create);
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
