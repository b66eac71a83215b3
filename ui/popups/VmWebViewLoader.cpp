#include "popups/VmWebViewLoader.h"

#include "kit/VmModuleLoader.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>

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

// Each step in a turn of its own, the next queued behind what the window has to do; none runs
// once `context` is gone.
void runInTurns(QObject* context, std::vector<std::function<void()>> steps, size_t next = 0) {
    if (next == steps.size()) return;
    QTimer::singleShot(0, context, [context, steps = std::move(steps), next]() mutable {
        steps[next]();
        runInTurns(context, std::move(steps), next + 1);
    });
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
        if (*view && url.isValid() && !url.isEmpty()) (*view)->setProperty("url", url);
        ready(*view);
    };
    runInTurns(parent, {makeContext, loadModule, startEngine, loadPage});
}

bool isWebEngineLoaded() {
    return module().create != nullptr;
}
