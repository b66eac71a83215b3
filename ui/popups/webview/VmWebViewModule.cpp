// The web engine lives in this loadable module so that the program maps and starts it only
// when a web view is first shown; an idle program stays small.
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QUrl>
#include <QWebEngineView>

extern "C" Q_DECL_EXPORT QWidget* velmoraCreateWebView(QWidget* parent, const QUrl* url) {
    // Without a context shared with the window the engine cannot draw (and crashes trying).
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts) ||
        !QOpenGLContext::globalShareContext()) {
        qWarning("velmora: the web engine was not prepared before the application started");
        return nullptr;
    }
    auto* view = new QWebEngineView(parent);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    if (url && url->isValid() && !url->isEmpty()) view->load(*url);
    return view;
}
