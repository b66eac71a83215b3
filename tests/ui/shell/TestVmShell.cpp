// The shell: launch order, first screen, window limits, menu, screen switching, alerts.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "kit/VmColor.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmRoundedView.h"
#include "kit/VmShared.h"
#include "kit/VmWindowManager.h"
#include "popups/VmHUDView.h"
#include "popups/VmMessagePanels.h"
#include "shell/AppDelegate.h"
#include "shell/VmDiskAlert.h"
#include "shell/VmHomeContainerView.h"
#include "shell/VmMainWindow.h"
#include "shell/VmPlaceholderScreens.h"
#include "shell/VmShellCore.h"
#include "toast/VmToastManager.h"

namespace {

// Launches a real AppDelegate on a fake core and checks the launch order, the window, the menu,
// the screens and the alerts. recordingCore's functions add a step to launchSteps when called, so
// the order can be compared as one list; tests that don't look at it install an empty
// VmShellCoreCalls. The core must be set before applicationDidFinishLaunching(), which calls into
// it. The disk alert tests need no delegate: a polling timer closes the modal box for them.
QStringList launchSteps;

// Clears the steps first, so each data row compares only its own launch. hasNode decides which
// screen the launch opens.
VmShellCoreCalls recordingCore(bool hasNode) {
    launchSteps.clear();
    VmShellCoreCalls core;
    // Comparing the function pointer shows that the real disk alert handler was registered, not
    // just some handler.
    core.SetDiskAlertHandler = [](void (*handler)(const char*)) {
        launchSteps.append(handler == &vmDiskAlertHandler ? "alert handler" : "other handler");
    };
    core.CreatDb = [] {
        // Should the window exist by now, the step gets another name and the list comparison
        // fails, which turns the order of database and window into something the test can see.
        launchSteps.append(VmWindowManager::sharedManager()->window() ? "db after window" : "db");
    };
    // hasNode is captured by value because the launch calls this after recordingCore has returned.
    core.hasSelectedNode = [hasNode] {
        launchSteps.append("selected node");
        return hasNode;
    };
    return core;
}

// A screen taller than any window.
class TallScreen : public QWidget {
  public:
    // The window is at most 800 high, so a minimum of 2000 forces the content area to scroll.
    TallScreen() { setMinimumHeight(2000); }
};

}  // namespace

class TestVmShell : public QObject {
    Q_OBJECT
  private slots:
    // Runs after each test and data row. The manager is shared by the whole process, and a window
    // left in it would make the next launch record "db after window".
    void cleanup() { VmWindowManager::sharedManager()->setVmMainWindow(nullptr); }

    void launchOpensTheDatabaseBeforeTheWindow_data() {
        QTest::addColumn<bool>("hasNode");
        QTest::addColumn<QString>("firstScreen");
        QTest::newRow("empty database") << false << "PlaceholderStartScreen";
        QTest::newRow("a selected node") << true << "PlaceholderNodeScreen";
    }
    void launchOpensTheDatabaseBeforeTheWindow() {
        QFETCH(bool, hasNode);
        QFETCH(QString, firstScreen);
        setShellCoreCalls(recordingCore(hasNode));
        bool updateChecked = false;
        AppDelegate delegate;
        // Set before the launch, so that it is in place when the launch arranges the check.
        delegate.setUpdateCheck([&] { updateChecked = true; });
        delegate.applicationDidFinishLaunching();
        // Compared before the event loop runs again, so these three steps belong to the launch
        // call itself. The full list must match, so a second question about the selected node
        // would fail too.
        QCOMPARE(launchSteps, QStringList({"alert handler", "db", "selected node"}));
        // The update check waits for the first frame, which it would only delay.
        QVERIFY(!updateChecked);
        QVERIFY(QTest::qWaitForWindowExposed(delegate.window()));
        QTRY_VERIFY(updateChecked);
        // Set with the other work that waits for the first frame.
        QVERIFY(!QApplication::windowIcon().isNull());
        QCOMPARE(homeContainer()->shownView()->objectName(), firstScreen);
        QCOMPARE(VmWindowManager::sharedManager()->window(), delegate.window());
        QCOMPARE(mainContentView()->objectName(), QString("homeView"));
        QCOMPARE(VmToastManager::sharedStyle().horizontalPadding, 130.0);
    }

    void windowNeverPaintedStillGetsTheUpdateCheck() {
        setShellCoreCalls({});
        bool updateChecked = false;
        AppDelegate delegate;
        delegate.setUpdateCheck([&] { updateChecked = true; });
        delegate.applicationDidFinishLaunching();
        // Hidden before any event is handled, so the first paint never comes. The update check
        // must then start without it, within the 5 seconds allowed.
        delegate.window()->hide();
        QTRY_VERIFY_WITH_TIMEOUT(updateChecked, 5000);
    }

    void windowHasItsTitleLimitsAndNoMaximiseButton() {
        setShellCoreCalls({});
        AppDelegate delegate;
        delegate.applicationDidFinishLaunching();
        VmMainWindow* window = delegate.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QString("Velmora Node Manager"));
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
        // Qt clamps a resize to the window's limits, so asking for far too much and far too little
        // reveals both: at most 850 x 800, at least 800 x 600.
        window->resize(2000, 2000);
        QCOMPARE(window->size(), QSize(850, 800));
        window->resize(100, 100);
        QCOMPARE(window->size(), QSize(800, 600));
    }

    void sideMenuAndContentAreaShareTheWindow() {
        setShellCoreCalls({});
        AppDelegate delegate;
        delegate.applicationDidFinishLaunching();
        VmMainWindow* window = delegate.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QWidget* home = window->centralWidget();
        QWidget* menu = home->findChild<PlaceholderMenuView*>();
        QVERIFY(menu);
        // The menu keeps its width of 260 and the content area takes the rest: 540 in an 800 wide
        // window, 590 once it is 850 wide.
        QCOMPARE(menu->geometry(), QRect(0, 0, 260, home->height()));
        QCOMPARE(homeContainer()->geometry(), QRect(260, 0, home->width() - 260, home->height()));
        window->resize(850, 800);
        // The children are resized when the layout handles its events, not inside resize(), so
        // this is retried.
        QTRY_COMPARE(homeContainer()->width(), home->width() - 260);
        QCOMPARE(homeContainer()->height(), home->height());
    }

    void menuHoldsTheFiveItemsWithTheirShortcuts() {
        setShellCoreCalls({});
        AppDelegate delegate;
        delegate.applicationDidFinishLaunching();
        const QList<QAction*> menus = delegate.window()->menuBar()->actions();
        QCOMPARE(menus.size(), 1);
        const QList<QAction*> actions = menus[0]->menu()->actions();
        // Only the first five are compared, in order, which leaves room for further items. Each
        // text is joined with its shortcut in Qt's portable form, such as "Quit Ctrl+Q".
        QStringList items;
        for (QAction* action : actions.mid(0, 5))
            items << action->text() + " " + action->shortcut().toString();
        QCOMPARE(items, QStringList({"Quit Ctrl+Q", "Paste Ctrl+V", "Copy Ctrl+C", "Close Ctrl+W",
                                     "Select All Ctrl+A"}));
        // Items added beyond the five follow a separator.
        if (actions.size() > 5) QVERIFY(actions[5]->isSeparator());
    }

    void closedWindowComesBackOnReopen() {
        setShellCoreCalls({});
        AppDelegate delegate;
        delegate.applicationDidFinishLaunching();
        VmMainWindow* window = delegate.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->setHidesOnClose(true);
        // close() returns false because the window refuses the close and hides instead. It is
        // therefore not destroyed, and reopening shows the same object that the window manager
        // still holds.
        QVERIFY(!window->close());
        QVERIFY(window->isHidden());
        QVERIFY(delegate.applicationShouldHandleReopen());
        QVERIFY(window->isVisible());
        QCOMPARE(VmWindowManager::sharedManager()->window(), window);
    }

    void showViewReplacesTheScreenAndScrollsTallOnes() {
        setShellCoreCalls({});
        AppDelegate delegate;
        delegate.applicationDidFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(delegate.window()));
        VmHomeContainerView* container = homeContainer();
        // showView() deletes the screen it replaces, though not before it returns. The QPointer
        // turns null when that happens, hence the retried checks for both the first and the tall
        // screen.
        QPointer<QWidget> first = container->shownView();
        auto* tall = new TallScreen;
        QPointer<QWidget> tallGuard = tall;
        container->showView(tall);
        QTRY_VERIFY(!first);
        QCOMPARE(container->shownView(), tall);
        QCOMPARE(container->scrollView()->widget(), tall);
        QCOMPARE(tall->geometry().topLeft(), QPoint(0, 0));
        // 540 is 800 less the menu's 260, so the screen is fitted to the content width, while its
        // own minimum decides the height.
        QCOMPARE(tall->width(), 540);
        QCOMPARE(tall->height(), 2000);
        // The scroll range is known only after the layout has run.
        QTRY_VERIFY(container->scrollView()->verticalScrollBar()->maximum() > 0);

        showStartScreen();
        QTRY_VERIFY(!tallGuard);
        QCOMPARE(container->shownView()->objectName(), QString("PlaceholderStartScreen"));
        QCOMPARE(container->scrollView()->verticalScrollBar()->value(), 0);
    }

    void addNodeShowsTheStartScreenAtOnceAndTheOverlayBriefly() {
        // Starting with a selected node puts the node screen up first, so the start screen seen
        // after the click can only come from the button.
        setShellCoreCalls(recordingCore(true));
        AppDelegate delegate;
        delegate.applicationDidFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(delegate.window()));
        QPointer<QWidget> nodeScreen = homeContainer()->shownView();
        QCOMPARE(nodeScreen->objectName(), QString("PlaceholderNodeScreen"));
        auto* add = delegate.window()->findChild<QAbstractButton*>("addNodeButton");
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(homeContainer()->shownView()->objectName(), QString("PlaceholderStartScreen"));
        // The overlay is one shared object that is attached and detached, never deleted here, so
        // its parent tells whether it is up. It is over the content right after the click and lets
        // go by itself.
        QCOMPARE(VmHUDView::shareHUDView()->parentWidget(), mainContentView());
        QTRY_VERIFY(!VmHUDView::shareHUDView()->parentWidget());
        QTRY_VERIFY(!nodeScreen);
    }

    // The refused-region warning looks like the window's other panels: dark, white text, one
    // yellow "YES"; a click beside it changes nothing, "YES" (or Return, or Escape) closes it.
    void alertSheetIsADarkPanelWithOneYesButton_data() {
        // One row for each way to close the panel; the checks of its look and of the click beside
        // it run again for each.
        QTest::addColumn<QString>("answer");
        QTest::newRow("YES") << "YES";
        QTest::newRow("Return") << "Return";
        QTest::newRow("Escape") << "Escape";
    }
    void alertSheetIsADarkPanelWithOneYesButton() {
        QFETCH(QString, answer);
        setShellCoreCalls({});
        AppDelegate delegate;
        delegate.applicationDidFinishLaunching();
        // Waits for an active window, not just an exposed one, because the Return and Escape rows
        // send their key to the focused widget and there is none in an inactive window.
        QVERIFY(QTest::qWaitForWindowActive(delegate.window()));
        showAlertSheet("Network error or service is not supported.");
        QPointer<VmAlertSheetView> alert = mainContentView()->findChild<VmAlertSheetView*>();
        QVERIFY(alert);
        QVERIFY(delegate.window()->findChildren<QMessageBox*>().isEmpty());
        QCOMPARE(alert->parentWidget(), mainContentView());
        // The alert covers the whole content, and bgView() is the dark panel on it. That is why
        // the click at (5, 5) below hits the alert but not the panel.
        QCOMPARE(alert->geometry(), mainContentView()->rect());
        QCOMPARE(alert->bgView()->backgroundColor(), colorWithHexColorString("222026"));
        QCOMPARE(alert->titleLabel()->text(),
                 QString("Network error or service is not supported."));
        QCOMPARE(alert->titleLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
        const QList<QAbstractButton*> buttons = alert->findChildren<QAbstractButton*>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(alert->confirm()->attributedTitle().text, QString("YES"));
        QCOMPARE(alert->confirm()->currentBackgroundColor(), defaultYellowColor());

        QTest::mouseClick(alert, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::qWait(400);  // longer than a fade
        // The pointer is tested first, so a panel that did close fails the check instead of being
        // dereferenced. A lock of 1 means that closing has not begun either.
        QVERIFY(alert && alert->removeLock() == 1);
        if (answer == "YES") QTest::mouseClick(alert->confirm(), Qt::LeftButton);
        if (answer == "Return") QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (answer == "Escape") QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!alert);
    }

    // The core calls the handler from a worker: the dialog shows on the main thread and the
    // worker waits until the user closed it.
    void diskAlertFromAWorkerBlocksItUntilClosed() {
        // Written by the worker and read on the main thread, so it must be atomic. The two
        // variables below are touched only on the main thread, where the timer fires.
        std::atomic<bool> returned{false};
        bool blockedWhileShown = false;
        QString shownText;
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            // The box appears at some later moment, so the timer looks for it every 20 ms and does
            // nothing until it is visible. It stops before closing the box, so it acts only once.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            closer.stop();
            // Read while the box is still open: the handler must not have returned to the worker
            // yet.
            blockedWhileShown = !returned.load();
            shownText = box->text();
            box->accept();
        });
        closer.start(20);
        std::thread worker([&] {
            vmDiskAlertHandler("Something went wrong with disk storage.");
            returned = true;
        });
        // The wait keeps the main thread's event loop running, which the dialog needs to show and
        // the timer to fire. Calling join() straight away would block that thread while the worker
        // waits for it, and neither would ever finish.
        QTRY_VERIFY_WITH_TIMEOUT(returned.load(), 20000);
        worker.join();
        QVERIFY(blockedWhileShown);
        QCOMPARE(shownText, QString("Something went wrong with disk storage."));
    }

    void diskAlertOnTheMainThreadReturnsWhenClosed() {
        bool closed = false;
        QTimer closer;
        // The handler below blocks this thread, so the box can be closed only from the event loop
        // that it runs itself. The timer has to be started before the call for that reason.
        connect(&closer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            closer.stop();
            closed = true;
            box->accept();
        });
        closer.start(20);
        // Here the caller is the main thread. Handing the dialog to that thread and waiting for
        // it, as a worker has to, would hang, so the handler must show it directly.
        vmDiskAlertHandler("disk");
        // Proves that a box was really shown, since a handler that returned at once would leave
        // this false.
        QVERIFY(closed);
    }
};

QTEST_MAIN(TestVmShell)
#include "TestVmShell.moc"
