// The shared busy overlay: one instance, not closed by clicks, the hide-then-show rule.
#include <QPointer>
#include <QTest>

#include "PopupTestWindow.h"
#include "kit/VmRoundedView.h"
#include "kit/VmSpinnerView.h"
#include "popups/VmHUDView.h"
#include "popups/VmPopupShow.h"

// Checks the busy overlay through showHud() and hideHud(), which act on one instance shared by all
// the tests in this process. Unlike the other pop-ups it is detached when hidden, not deleted, so
// a missing parent is the sign that its fade-out has ended. Each test hides it and waits for that
// before its window goes, which keeps one test's state out of the next.
class TestVmHUDView : public QObject {
    Q_OBJECT
  private slots:
    void isOneSharedDarkBoxInTheMiddle() {
        PopupTestWindow host;
        QVERIFY(host.exposed());
        showHud();
        VmHUDView* hud = VmHUDView::shareHUDView();
        QCOMPARE(VmHUDView::shareHUDView(), hud);
        QCOMPARE(hud->parentWidget(), host.content);
        QCOMPARE(hud->boxView()->size(), QSize(80, 80));
        QCOMPARE(hud->boxView()->geometry().center(), hud->rect().center());
        QCOMPARE(hud->boxView()->backgroundColor(), QColor("#1A1A1A"));
        QCOMPARE(hud->boxView()->radius(), 4.0);
        // The spinner's geometry is relative to the 80 × 80 box, not to the overlay.
        QCOMPARE(hud->circleView()->geometry().center(), QRect(0, 0, 80, 80).center());
        QVERIFY(hud->circleView()->isSpinning());
        hideHud();
        QTRY_VERIFY(!hud->parentWidget());
    }

    void clickDoesNotCloseIt() {
        PopupTestWindow host;
        QVERIFY(host.exposed());
        showHud();
        host.clickAt(QPoint(5, 5));
        QTest::qWait(400);
        QCOMPARE(VmHUDView::shareHUDView()->parentWidget(), host.content);
        hideHud();
        QTRY_VERIFY(!VmHUDView::shareHUDView()->parentWidget());
    }

    void hideEmptiesTheFrameAtOnceAndStopsTheSpinnerWhenGone() {
        PopupTestWindow host;
        QVERIFY(host.exposed());
        showHud();
        VmHUDView* hud = VmHUDView::shareHUDView();
        hideHud();
        // The empty frame uncovers the content at once, while the overlay keeps its parent until
        // the fade-out ends.
        QVERIFY(hud->geometry().isEmpty());
        QTRY_VERIFY(!hud->parentWidget());
        QVERIFY(!hud->circleView()->isSpinning());
        QVERIFY(!hud->isVisible());
    }

    void hideThenShowAtOnceLeavesItVisibleAndSpinning() {
        PopupTestWindow host;
        QVERIFY(host.exposed());
        showHud();
        // A QPointer, so that a deletion by the interrupted hide would show up as null.
        QPointer<VmHUDView> hud = VmHUDView::shareHUDView();
        hideHud();
        showHud();
        QTest::qWait(500);  // past the fade-out that was cut short
        QVERIFY(hud);
        QCOMPARE(hud->parentWidget(), host.content);
        QVERIFY(hud->isVisible());
        QCOMPARE(hud->geometry(), host.content->rect());
        QVERIFY(hud->circleView()->isSpinning());
        // Back to 1, not 2: repeated shows do not add up.
        QCOMPARE(hud->removeLock(), 1);
        hideHud();
        QTRY_VERIFY(!hud->parentWidget());
    }

    void survivesTheViewItCoveredGoingAway() {
        {
            // The inner scope destroys the window while the overlay is still shown on it. Qt
            // deletes children with their parent, so the overlay must be usable again afterwards;
            // the instance is asked for anew below instead of being kept in a pointer.
            PopupTestWindow host;
            QVERIFY(host.exposed());
            showHud();
        }
        PopupTestWindow next;
        QVERIFY(next.exposed());
        showHud();
        QCOMPARE(VmHUDView::shareHUDView()->parentWidget(), next.content);
        hideHud();
        QTRY_VERIFY(!VmHUDView::shareHUDView()->parentWidget());
    }
};

QTEST_MAIN(TestVmHUDView)
#include "TestVmHUDView.moc"
