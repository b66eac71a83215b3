// The web engine lives in this loadable module so that the program maps and starts it only
// when a web view is first shown; an idle program stays small.
#include <QOpenGLContext>
#include <QUrl>
#include <QWebEngineSettings>
#include <QWebEngineView>

extern "C" Q_DECL_EXPORT QWidget* velmoraCreateWebView(QWidget* parent, const QUrl* url) {
    // Without a context shared with the windows the engine cannot draw (and crashes trying).
    if (!QOpenGLContext::globalShareContext()) {
        qWarning("velmora: no shared GL context for the web engine");
        return nullptr;
    }
    auto* view = new QWebEngineView(parent);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    // A page that cannot load leaves the view blank; the engine's own error page (with its
    // reload button) is no part of the window.
    view->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    if (url && url->isValid() && !url->isEmpty()) view->load(*url);
    return view;
}
