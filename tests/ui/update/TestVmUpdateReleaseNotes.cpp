// The release notes: the web engine is started only after the window first appears, and the
// page is painted dark with white text.
#include <unistd.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "UpdateTestWorld.h"
#include "update/VmReleaseNotesLoader.h"
#include "update/VmUpdateManager.h"
#include "update/VmUpdateViewController.h"
#include "update/VmUpdateWindowController.h"

namespace {

// The answer comes back through the event loop, so the function spins it until the callback has
// set `done`. After 20 seconds it gives "(no answer)", text that matches none of the values
// compared below, so a silent page shows up as a failed comparison.
QVariant evaluate(QWebEngineView* view, const QString& script) {
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 20000)) return QStringLiteral("(no answer)");
    return result;
}

}  // namespace

class TestVmUpdateReleaseNotes : public QObject {
    Q_OBJECT
  private slots:
    void notesAppearWithTheWindowInDarkColours() {
        VmUpdateManager manager;
        VmUpdateViewController* vc = manager.windowVc()->updateVc();
        vmBridge::ReleseInfo info;
        info.NeedUpdate = true;
        info.LatestVersion = "1.4";
        info.ReleaseNote = "<p id=\"n\" style=\"color:red\">Faster key reset.</p>";
        manager.windowVc()->setDownloadLink(info);
        // Handing over the notes must create neither the view nor the engine; showing the window
        // is what starts them.
        QVERIFY(!vc->webView());
        QVERIFY(!isReleaseNotesModuleLoaded());

        QSignalSpy ready(vc, &VmUpdateViewController::notesViewReady);
        manager.showUpdate();
        // The window is answered first; the engine starts after its first frame.
        QVERIFY(!isReleaseNotesModuleLoaded());
        // `wait` counts only signals emitted while it runs, so this also fails if the view had
        // become ready inside `showUpdate`.
        QVERIFY(ready.wait(30000));
        QVERIFY(isReleaseNotesModuleLoaded());
        auto* view = qobject_cast<QWebEngineView*>(vc->webView());
        QVERIFY(view);
        QCOMPARE(view->parentWidget(), vc->webViewArea());
        QCOMPARE(view->geometry(), QRect(0, 0, 440, 127));
        // Until the page has loaded there is no element "n"; the script then answers '' instead of
        // raising an error, and the macro asks again.
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(view,
                                           "document.getElementById('n') ? "
                                           "document.getElementById('n').textContent : ''")
                                      .toString(),
                                  QString("Faster key reset."), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(view, "document.body.style.backgroundColor").toString(),
                                  QString("rgb(38, 37, 33)"), 20000);
        // The fill colour is inherited and wins over `color` when glyphs are painted, so white on
        // the body also covers the paragraph that asks for red.
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(view, "document.body.style.webkitTextFillColor").toString(),
            QString("rgb(255, 255, 255)"), 20000);

        // A later answer replaces the notes in the same view.
        info.ReleaseNote = "<p id=\"n\">Second.</p>";
        manager.windowVc()->setDownloadLink(info);
        QCOMPARE(vc->webView(), view);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(view,
                                           "document.getElementById('n') ? "
                                           "document.getElementById('n').textContent : ''")
                                      .toString(),
                                  QString("Second."), 20000);
    }
};

int main(int argc, char** argv) {
    World();
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The engine is loaded late, long after the application object is built, and it needs shared
    // OpenGL contexts; the attribute has to be set before that object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    World().startApplication();
    TestVmUpdateReleaseNotes test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestVmUpdateReleaseNotes.moc"
