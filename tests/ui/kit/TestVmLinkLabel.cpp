// Link labels: drawn as their text view would draw them, and answering the mouse, the keyboard
// and screen readers as it would, before and after the view is made.
#include <QAccessible>
#include <QDesktopServices>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "kit/VmColor.h"
#include "kit/VmFont.h"
#include "kit/VmKeyboardAccess.h"
#include "kit/VmLinkLabel.h"
#include "kit/VmLinkTextView.h"

// Stands in for the browser: QDesktopServices calls a handler's slot by name with the QUrl, so
// open() has to stay a slot taking that one argument.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// A dark window holding one link at (10, 10).
struct Host {
    QWidget window;
    explicit Host(QSize size = {300, 60}) {
        window.resize(size);
        QPalette colors = window.palette();
        colors.setColor(QPalette::Window, QColor("#1A181D"));
        window.setPalette(colors);
        window.setAutoFillBackground(true);
    }
    // A failed QVERIFY in this helper returns from show() alone; the calling test is marked failed
    // but runs on.
    void show() {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

class TestVmLinkLabel : public QObject {
    Q_OBJECT
  private:
    // Takes over the link: the local host window becomes its parent and deletes it on return, so
    // callers can pass a fresh object. The window is 20 pixels larger each way, so a 120x24 link
    // is grabbed as a 140x44 image with a 10 pixel border, and painting that strays outside the
    // link shows up in the comparison.
    static QImage drawn(QWidget* link, QSize size) {
        Host host(size + QSize(20, 20));
        // Parented before the window is shown, so that showing the window shows the link with it.
        link->setParent(&host.window);
        link->setGeometry(QRect(QPoint(10, 10), size));
        host.show();
        return host.window.grab().toImage();
    }

    // Sends a move with no button held straight to the widget, so the cursor shape can be checked
    // on return without moving the real pointer.
    static void hover(QWidget* widget, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
    }

  private slots:
    void initTestCase() {
        installApplicationFont();
        installKeyboardAccess();
    }

    void drawsWhatItsTextViewDraws_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QSize>("size");
        QTest::newRow("upper group") << "Help Center" << 16 << QColor(Qt::white) << QSize(120, 24);
        QTest::newRow("lower group")
            << "Privacy Policy" << 14 << defaultGrayColor() << QSize(100, 20);
        // At 40 pixels wide the three words cannot share a line, so line breaking is compared as
        // well.
        QTest::newRow("wrapped") << "Terms of Use" << 14 << defaultGrayColor() << QSize(40, 40);
    }
    void drawsWhatItsTextViewDraws() {
        QFETCH(QString, text);
        QFETCH(int, pixels);
        QFETCH(QColor, color);
        QFETCH(QSize, size);
        // The attributes say white while the gray rows pass another colour beside them, so a label
        // that gave precedence to the wrong one would differ from the view.
        const VmTextAttributes content{thinFontWithSize(pixels), QColor(Qt::white), {}, {}};
        const QImage label = drawn(new VmLinkLabel(text, "VmLink", content, color), size);
        const QImage view = drawn(vmTextViewWithContent(text, "VmLink", content, color), size);
        QCOMPARE(label, view);
    }

    void mouseUseMakesTheTextViewThatThenTakesOver() {
        UrlCatcher catcher;
        // Sends https links to the catcher instead of the desktop's browser while this test runs.
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        Host host;
        auto* link = new VmLinkLabel("Help Center", "https://velmora.example/help",
                                     VmTextAttributes{thinFontWithSize(16), {}, {}, {}},
                                     QColor(Qt::white), &host.window);
        link->setGeometry(10, 10, 120, 24);
        QSignalSpy clicked(link, &VmLinkLabel::linkClicked);
        host.show();
        // Hovering needs no view: the hand shows over the text only.
        hover(link, {10, 12});
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        // x = 115 is still inside the 120 pixel wide label but past the end of its text.
        hover(link, {115, 12});
        QCOMPARE(link->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!link->textView());

        QTest::mouseClick(link, Qt::LeftButton, {}, {20, 12});
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().first().toString(), QString("https://velmora.example/help"));
        QTRY_COMPARE(catcher.opened, QList<QUrl>{QUrl("https://velmora.example/help")});
        VmLinkTextView* view = link->textView();
        QVERIFY(view && view->isVisible());
        // The view is placed in the label's own coordinates and covers it whole: (0, 0, 120, 24).
        QCOMPARE(view->geometry(), link->rect());
        QCOMPARE(view->toPlainText(), QString("Help Center"));

        // From now on the view itself is pressed: a drag selects, a click still opens once.
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, {5, 12});
        // A move names no button of its own; the left button in the held set is what makes it a
        // drag, here 35 pixels from the press at x = 5.
        QMouseEvent drag(QEvent::MouseMove, QPointF(40, 12), view->mapToGlobal(QPointF(40, 12)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &drag);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, {40, 12});
        QVERIFY(view->textCursor().hasSelection());
        // The release that ends a selection must not count as a click, so the total is still one.
        QCOMPARE(clicked.size(), 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, {20, 12});
        QCOMPARE(clicked.size(), 2);
        // The catcher is a local, so the handler is taken away before it goes out of scope.
        QDesktopServices::unsetUrlHandler("https");
    }

    void contextMenuAndSelectAllComeFromTheTextView() {
        Host host;
        auto* link = new VmLinkLabel("Licenses", "VmLicenses",
                                     VmTextAttributes{thinFontWithSize(14), {}, {}, {}},
                                     defaultGrayColor(), &host.window);
        link->setGeometry(10, 10, 80, 20);
        host.show();
        QStringList offered;
        // Queued before the request is sent, because a menu may run its own event loop and hold up
        // sendEvent until it closes; the timer still fires inside that loop, notes the entries and
        // closes the menu.
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions())
                    offered.append(action->text());
                menu->close();
            }
        });
        QContextMenuEvent request(QContextMenuEvent::Mouse, {20, 10},
                                  link->mapToGlobal(QPoint(20, 10)));
        QCoreApplication::sendEvent(link, &request);
        QTRY_VERIFY(!offered.isEmpty());
        QVERIFY(offered.contains("Copy &Link Location"));

        Host other;
        auto* second = new VmLinkLabel("Feedback", "VmFeedback",
                                       VmTextAttributes{thinFontWithSize(16), {}, {}, {}},
                                       QColor(Qt::white), &other.window);
        second->setGeometry(10, 10, 100, 24);
        other.show();
        // Called by name, which returns false if the label has no such invokable method. The next
        // line relies on this call having made the view.
        QVERIFY(QMetaObject::invokeMethod(second, "selectAll"));
        QCOMPARE(second->textView()->textCursor().selectedText(), QString("Feedback"));
    }

    void keyboardAndScreenReadersReachOneLink() {
        Host host;
        auto* link = new VmLinkLabel("Version Update", "VmUpdate",
                                     VmTextAttributes{thinFontWithSize(16), {}, {}, {}},
                                     QColor(Qt::white), &host.window);
        link->setGeometry(10, 10, 125, 20);
        // Activation is counted through the signal alone here; this test installs no URL handler.
        link->setOpensLinks(false);
        QSignalSpy clicked(link, &VmLinkLabel::linkClicked);
        host.show();
        QCOMPARE(vm_keyboardStops(&host.window), QList<QWidget*>{link});
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(link);
        QCOMPARE(node->role(), QAccessible::Link);
        QCOMPARE(node->text(QAccessible::Name), QString("Version Update"));
        QCOMPARE(link->linkValues(), QStringList{"VmUpdate"});
        // A value the label does not hold is refused. The count of one after Return below also
        // shows that this call emitted nothing.
        QVERIFY(!link->activateLink("VmOther"));
        // Focus is reported for the active window, so the Tab check has to wait for activation.
        host.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        QTest::keyClick(&host.window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), link);
        QTest::keyClick(link, Qt::Key_Return);
        QCOMPARE(clicked.size(), 1);

        // Once the view is made it is the one stop, and the keyboard moves to it.
        QVERIFY(QMetaObject::invokeMethod(link, "selectAll"));
        QCOMPARE(vm_keyboardStops(&host.window), QList<QWidget*>{link->textView()});
        QTRY_COMPARE(QApplication::focusWidget(), link->textView());
        // The spy still listens to the label, so a count of two shows that the view's activation
        // is passed on through the label's signal.
        QTest::keyClick(link->textView(), Qt::Key_Return);
        QCOMPARE(clicked.size(), 2);
    }
};

QTEST_MAIN(TestVmLinkLabel)
#include "TestVmLinkLabel.moc"
