// The shared functions: thread hops, clipboard, main window, tips, version, notifications.
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>

#include "kit/ApplicationInfo.h"
#include "kit/VmNotifications.h"
#include "kit/VmShared.h"
#include "kit/VmTips.h"
#include "kit/VmWindowManager.h"
#include "toast/VmToast.h"

// Exercises helpers that mostly work on state belonging to the whole process: the event loop, the
// clipboard, the main window pointer, the application's names and the notification object. Tests
// of background work start a job and then wait in a loop that keeps processing events, without
// which nothing handed back to the main thread could run. Results are written through references
// to locals, so each test must wait for its last job before it returns. The shared main window has
// to be unset when its test begins, and is cleared again at the end.
class TestVmShared : public QObject {
    Q_OBJECT
  private slots:
    void runOnMainThreadRunsAtOnceOnTheMainThread() {
        bool ran = false;
        runOnMainThread([&] { ran = true; });
        // Checked with no event processing in between, so a version that queued the call, even
        // from the main thread, would fail here.
        QVERIFY(ran);
    }

    void backgroundWorkComesBackToTheMainThread() {
        QThread* mainThread = QThread::currentThread();
        // Atomic because the worker writes it while this thread may read it. finishedOn can be a
        // plain pointer, since it is both written and read on the main thread.
        std::atomic<bool> ranInBackground = false;
        QThread* finishedOn = nullptr;
        runInBackground([&] {
            ranInBackground = QThread::currentThread() != mainThread;
            runOnMainThread([&] { finishedOn = QThread::currentThread(); });
        });
        QTRY_VERIFY_WITH_TIMEOUT(finishedOn != nullptr, 10000);
        // Already final here: the worker sets it before asking for the hop that sets finishedOn.
        QVERIFY(ranInBackground);
        QCOMPARE(finishedOn, mainThread);
    }

    void backgroundExceptionStaysInTheWorker() {
        std::atomic<bool> after = false;
        // An exception leaving a thread's function would end the whole process. The second job
        // shows that background work still runs after the first one threw.
        runInBackground([] { throw std::runtime_error("boom"); });
        runInBackground([&] { after = true; });
        QTRY_VERIFY_WITH_TIMEOUT(after.load(), 10000);
    }

    void delayedWorkRunsOnTheMainThreadLater() {
        QThread* mainThread = QThread::currentThread();
        QThread* ranOn = nullptr;
        // The delay is requested from the worker, yet the work has to run on the main thread, not
        // on the one that asked.
        runInBackground([&] { runOnMainAfter(0.05, [&] { ranOn = QThread::currentThread(); }); });
        QTRY_VERIFY_WITH_TIMEOUT(ranOn != nullptr, 10000);
        QCOMPARE(ranOn, mainThread);
    }

    void clipboardHoldsTheOneString() {
        // Gives the clipboard earlier content, so that the check shows it being replaced.
        QApplication::clipboard()->setText("old");
        copyToPasteboard("vmnm://?ip=127.0.0.1&k=abc");
        QCOMPARE(QApplication::clipboard()->text(), QString("vmnm://?ip=127.0.0.1&k=abc"));
    }

    void mainContentViewAndTips() {
        // Holds only while no main window has been set, so it comes before the first
        // setVmMainWindow() in this test.
        QCOMPARE(mainContentView(), nullptr);
        showTip("nowhere to go");  // no window yet: nothing happens

        QMainWindow window;
        auto* content = new QWidget;
        // The main window takes ownership of the widget. It is also what mainContentView() must
        // return, rather than the window itself.
        window.setCentralWidget(content);
        window.resize(800, 600);
        VmWindowManager::sharedManager()->setVmMainWindow(&window);
        QCOMPARE(VmWindowManager::sharedManager()->window(), &window);
        QCOMPARE(mainContentView(), content);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        showTip("Copy Success");
        const QList<QWidget*> toasts = vm_activeToasts(content);
        // Exactly one: the tip requested before there was a window was dropped, not kept for
        // later.
        QCOMPARE(toasts.size(), 1);
        auto* tip = qobject_cast<VmTips*>(toasts.first());
        QVERIFY(tip);
        QCOMPARE(tip->message(), QString("Copy Success"));
        QCOMPARE(tip->parentWidget(), content);

        QWidget plainWindow;
        VmWindowManager::sharedManager()->setVmMainWindow(&plainWindow);
        // A window that is not a QMainWindow has no central widget, so it serves as its own
        // content view.
        QCOMPARE(mainContentView(), &plainWindow);
        // The manager outlives both local windows and must not be left pointing at one of them.
        VmWindowManager::sharedManager()->setVmMainWindow(nullptr);
    }

    void versionJoinsAppVersionAndCommitId() {
        QCoreApplication::setApplicationVersion("1.0.3");
        QCoreApplication::setApplicationName("Velmora Node Manager");
        QGuiApplication::setDesktopFileName("com.velmora.NodeManager");
        // The commit id is supplied by a function. appVersionString() joins it to the application
        // version with an underscore, while appVersion() returns the version alone.
        setCommitIdSource([] { return QString("9f3c2ab"); });
        QCOMPARE(appVersionString(), QString("1.0.3_9f3c2ab"));
        QCOMPARE(ApplicationInfo::appVersion(), QString("1.0.3"));
        QCOMPARE(ApplicationInfo::appName(), QString("Velmora Node Manager"));
        QCOMPARE(ApplicationInfo::bundleIdentifier(), QString("com.velmora.NodeManager"));
    }

    void notificationsAreNamedSignals() {
        VmNotifications* centre = VmNotifications::shared();
        QCOMPARE(centre, VmNotifications::shared());
        QSignalSpy update(centre, &VmNotifications::UpdateNodeTables);
        QSignalSpy cancel(centre, &VmNotifications::CellShouldCancelHighlighted);
        QSignalSpy badge(centre, &VmNotifications::ShowUpdateImg);
        QSignalSpy dismiss(centre, &VmNotifications::dismissUpdateWindow);
        emit centre->UpdateNodeTables();
        emit centre->ShowUpdateImg();
        QCOMPARE(update.size(), 1);
        QCOMPARE(badge.size(), 1);
        // The two signals that were not emitted must stay at zero, which shows that the
        // notifications are independent of one another.
        QCOMPARE(cancel.size(), 0);
        QCOMPARE(dismiss.size(), 0);
        // Observers find them by the literal names too.
        QVERIFY(centre->metaObject()->indexOfSignal("CellShouldCancelHighlighted()") >= 0);
        // Looks the signal up by its text signature, as string-based connections do, so renaming
        // it breaks them without a compile error.
        QVERIFY(centre->metaObject()->indexOfSignal("dismissUpdateWindow()") >= 0);
    }
};

QTEST_MAIN(TestVmShared)
#include "TestVmShared.moc"
