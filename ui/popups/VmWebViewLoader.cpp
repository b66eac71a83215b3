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
    static bool failed = false;  // a driver that cannot make one is not asked again
    if (QOpenGLContext::globalShareContext()) return true;
    if (failed) return false;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    if (!context->create()) {
        delete context;
        failed = true;
        return false;
    }
    qt_gl_set_global_share_context(context);
    return true;
}

void startWebEngineInSteps(QWidget* parent, std::function<void()> loadModule,
                           std::function<QWidget*()> makeView,
                           std::function<void(QWidget*)> ready) {
    auto view = std::make_shared<QPointer<QWidget>>();
    const auto makeContext = [] { prepareWebEngineSharedContext(); };
    // The engine itself starts with the first view.
    const auto startEngine = [view, makeView = std::move(makeView)] { *view = makeView(); };
    const auto handOver = [view, ready = std::move(ready)] { ready(*view); };
    runInTurns(parent, {makeContext, std::move(loadModule), startEngine, handOver});
}

QWidget* createWebView(const QUrl& url, QWidget* parent) {
    const CreateWebView create = loadedCreateFunction();
    return create ? create(parent, &url) : nullptr;
}

void createWebViewInSteps(const QUrl& url, QWidget* parent, std::function<void(QWidget*)> ready) {
    startWebEngineInSteps(
        parent, [] { loadedCreateFunction(); },
        // No page yet: the page is loaded in a turn of its own.
        [parent] { return createWebView(QUrl(), parent); },
        [url, ready = std::move(ready)](QWidget* view) {
            // Set by name: the view's class is the module's.
            if (view && url.isValid() && !url.isEmpty())
                keepingTheActiveWindow([&] { view->setProperty("url", url); });
            ready(view);
        });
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
