// The licences panel starts the web engine only once it has appeared, and loads its page.
#include <unistd.h>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "PopupTestWindow.h"
#include "kit/VmButtons.h"
#include "kit/VmRoundedBgView.h"
#include "popups/VmLicensesView.h"
#include "popups/VmPopupCore.h"
#include "popups/VmPopupShow.h"
#include "popups/VmWebViewLoader.h"

class TestVmLicensesView : public QObject {
    Q_OBJECT
  private slots:
    // Runs first: nothing else in this process has started the engine yet.
    void panelGoneBeforeItAppearsNeverStartsTheEngine() {
        PopupTestWindow host;
        QVERIFY(host.exposed());
        VmPopupCoreCalls calls;
        calls.GetServerLicensesWebsiteUrl = [] { return QString("data:text/html,<p>MIT</p>"); };
        setPopupCoreCalls(calls);

        QPointer<VmLicensesView> closed = showLicensesPopup();
        closed->removeSelf();  // during its fade-in
        QTRY_VERIFY(!closed);

        QPointer<VmLicensesView> deleted = showLicensesPopup();
        connect(deleted, &PopView::appeared, deleted, [&] { delete deleted; });
        QTRY_VERIFY(!deleted);

        QTest::qWait(VmLicensesView::kUnpaintedPanelWaitMs + 300);
        QVERIFY(!isWebEngineLoaded());
    }

    void webEngineLoadsOnlyWithThePanel() {
        PopupTestWindow host;
        QVERIFY(host.exposed());
        QVERIFY(!isWebEngineLoaded());
        QString asked;
        VmPopupCoreCalls calls;
        calls.GetServerLicensesWebsiteUrl = [&] {
            asked = "yes";
            return QString("data:text/html,<p>MIT</p>");
        };
        setPopupCoreCalls(calls);

        host.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        QPointer<VmLicensesView> panel = showLicensesPopup();
        QSignalSpy appeared(panel.data(), &PopView::appeared);
        QSignalSpy ready(panel.data(), &VmLicensesView::webViewReady);
        QCOMPARE(asked, QString("yes"));
        // The click is answered by the panel alone; the engine starts once it is on screen.
        QVERIFY(!isWebEngineLoaded());
        QVERIFY(!panel->webView());
        QVERIFY(ready.wait(30000));
        QCOMPARE(appeared.count(), 1);
        QVERIFY(isWebEngineLoaded());
        QVERIFY(panel->webView());
        QVERIFY(panel->webView()->isVisible());
        // The page's load does not leave the window without the keyboard.
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        QTRY_COMPARE(panel->webView()->property("url").toUrl(), QUrl("data:text/html,<p>MIT</p>"));
        QCOMPARE(panel->bgView()->size(), QSize(380, 566));
        QCOMPARE(panel->bgView()->backgroundColor(), QColor(Qt::white));
        const QRect title = panel->LicensesLabel()->geometry();
        QCOMPARE(title.top(), 20);
        QCOMPARE(panel->webView()->geometry(),
                 QRect(0, title.bottom() + 1 + 20, 380, 566 - (title.bottom() + 1 + 20)));

        host.clickAt(QPoint(5, 5));
        QTest::qWait(400);
        QVERIFY(panel);
        panel->bgView()->cancelBtn()->click();
        QTRY_VERIFY(!panel);
    }

    // A page that cannot load leaves the panel's white body empty: no error page of the
    // engine, no reload button.
    void pageThatCannotLoadShowsNothing() {
        PopupTestWindow host;
        QVERIFY(host.exposed());
        QTcpServer closed;  // a loopback port that refuses connections once closed
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
        closed.close();
        VmPopupCoreCalls calls;
        calls.GetServerLicensesWebsiteUrl = [&] { return address; };
        setPopupCoreCalls(calls);

        QPointer<VmLicensesView> panel = showLicensesPopup();
        QSignalSpy ready(panel.data(), &VmLicensesView::webViewReady);
        QVERIFY(ready.wait(30000));
        QVERIFY(panel->webView());
        QSignalSpy finished(panel->webView(), SIGNAL(loadFinished(bool)));
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().toBool(), false);
        QTest::qWait(1000);  // what the engine would draw after the failure

        // The body above the panel's rounded bottom corners.
        const QRect body(panel->bgView()->mapTo(&host.window, QPoint(0, panel->webView()->y())),
                         QSize(380, panel->webView()->height() - 8));
        const QImage shown =
            host.window.screen()->grabWindow(host.window.winId()).toImage().copy(body);
        for (int y = 0; y < shown.height(); y += 2) {
            for (int x = 0; x < shown.width(); x += 2) {
                if (shown.pixelColor(x, y) != QColor(Qt::white))
                    QFAIL(qPrintable(QStringLiteral("drawn at %1,%2").arg(x).arg(y)));
            }
        }
        panel->bgView()->cancelBtn()->click();
        QTRY_VERIFY(!panel);
    }
};

int main(int argc, char** argv) {
    // Its sandbox refuses to run as root.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    TestVmLicensesView test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestVmLicensesView.moc"
