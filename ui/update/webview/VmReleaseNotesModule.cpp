// The release notes' web view, in a loadable module so that the web engine is mapped and
// started only when the update window first shows its notes.
#include <QColor>
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// A dark page with white text, whatever the notes' own style says.
void paintPageDark(QWebEngineView* view) {
    view->page()->runJavaScript(QStringLiteral("document.body.style.backgroundColor=\"#262521\""));
    view->page()->runJavaScript(
        QStringLiteral("document.body.style.webkitTextFillColor=\"#ffffff\""));
}

}  // namespace

extern "C" Q_DECL_EXPORT QWidget* velmoraCreateReleaseNotesView(QWidget* parent) {
    // Without a context shared with the window the engine cannot draw.
    if (!QOpenGLContext::globalShareContext()) {
        qWarning("velmora: the web engine was not prepared before the application started");
        return nullptr;
    }
    auto* view = new QWebEngineView(parent);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    // No white flash before the statements have run.
    view->page()->setBackgroundColor(QColor(0x26, 0x25, 0x21));
    QObject::connect(view, &QWebEngineView::loadStarted, view, [view] { paintPageDark(view); });
    QObject::connect(view, &QWebEngineView::loadFinished, view, [view] { paintPageDark(view); });
    return view;
}

// Shows the notes as an HTML text with no base address.
extern "C" Q_DECL_EXPORT void velmoraShowReleaseNotes(QWidget* view, const QString* html) {
    if (auto* webView = qobject_cast<QWebEngineView*>(view); webView && html)
        webView->setHtml(*html);
}
