#include "popups/VmWebViewLoader.h"

#include "kit/VmModuleLoader.h"
#include "kit/VmRunInTurns.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QPointer>
#include <memory>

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

CreateWebView loadedCreateFunction() {
    Module& loaded = module();
    if (!loaded.tried) {
        loaded.tried = true;
        loaded.create = loadCreateFunction();
    }
    return loaded.create;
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
    const CreateWebView create = loadedCreateFunction();
    return create ? create(parent, &url) : nullptr;
}

void createWebViewInSteps(const QUrl& url, QWidget* parent, std::function<void(QWidget*)> ready) {
    auto view = std::make_shared<QPointer<QWidget>>();
    const auto makeContext = [] {
        if (!module().tried) prepareWebEngineSharedContext();
    };
    const auto loadModule = [] { loadedCreateFunction(); };
    // The engine itself starts with the first view, before any page.
    const auto startEngine = [view, parent] { *view = createWebView(QUrl(), parent); };
    const auto loadPage = [view, url, ready = std::move(ready)] {
        // Set by name: the view's class is the module's.
        if (*view && url.isValid() && !url.isEmpty())
            keepingTheActiveWindow([&] { (*view)->setProperty("url", url); });
        ready(*view);
    };
    runInTurns(parent, {makeContext, loadModule, startEngine, loadPage});
}

// Seen under X11: loading a view's page moves the input focus to the root window, so the
// window that had the keyboard (its Escape, its Tab) no longer gets the keys.
void keepingTheActiveWindow(const std::function<void()>& load) {
    const QPointer<QWidget> active = QApplication::activeWindow();
    load();
    if (active && !QApplication::activeWindow()) active->activateWindow();
}

bool isWebEngineLoaded() {
    return module().create != nullptr;
}
