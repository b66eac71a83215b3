// The pop-up base and the panels on it: sizes, the outside-click rule, click swallowing,
// stacking and the re-show rule.
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "PopupTestWindow.h"
#include "kit/VmButtons.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmFont.h"
#include "kit/VmRoundedBgView.h"
#include "kit/VmRoundedView.h"
#include "kit/VmShared.h"
#include "popups/VmMessagePanels.h"
#include "popups/VmNoticePopView.h"
#include "popups/VmPopupShow.h"
#include "popups/VmRenamePopupView.h"
#include "popups/VmShareView.h"

namespace {

using MakePanel = std::function<PopView*()>;

// True only while the pop-up still exists: the QPointer turns null once it is deleted, so the test
// stops there before touching a dead object.
bool attached(const QPointer<PopView>& popup, QWidget* parent) {
    return popup && popup->parentWidget() == parent && popup->isVisible();
}

}  // namespace

// Nearly every test builds its own PopupTestWindow first, because the show functions put their
// panel on the content view of the registered main window. As the checks show, removeLock() is 1
// while a pop-up stays and 0 as soon as it starts closing, but the object lives on until its fade
// ends. Tests therefore hold it in a QPointer, read removeLock() at once and then wait for the
// pointer to turn null.
class TestPopView : public QObject {
    Q_OBJECT
  private slots:
    // Label heights follow the font, so it is set once before any panel is laid out.
    void initTestCase() { installApplicationFont(); }

    void panelsHaveTheirSizeAndAreCentred_data() {
        // Rows hold a factory, not a panel: the panel is made in the test body, after the window
        // exists, and afresh for each row.
        QTest::addColumn<MakePanel>("make");
        QTest::addColumn<QSize>("size");
        QTest::newRow("notice") << MakePanel([] {
            return VmNoticePopView::noticeWithTitleLabel("Remove", "Sure?", nullptr);
        }) << QSize(340, 242);
        QTest::newRow("rename") << MakePanel([] { return new VmRenamePopupView("Tokyo"); })
                                << QSize(340, 232);
        QTest::newRow("share") << MakePanel([] { return new VmShareView("k3y"); })
                               << QSize(400, 330);
        QTest::newRow("network") << MakePanel([] { return new VmNetWorkView; }) << QSize(340, 276);
        QTest::newRow("update failed")
            << MakePanel([] { return new VmUpdateFail; }) << QSize(340, 300);
    }
    void panelsHaveTheirSizeAndAreCentred() {
        QFETCH(MakePanel, make);
        QFETCH(QSize, size);
        PopupTestWindow host;
        QVERIFY(host.exposed());
        PopView* popup = make();
        popup->showPopViewOn(host.content);
        // The pop-up covers the whole content view and the panel sits in its middle. In 800 × 600
        // the 340 × 242 notice starts at (230, 179), and both centres round to (399, 299).
        QCOMPARE(popup->geometry(), host.content->rect());
        QCOMPARE(popup->animatedView()->size(), size);
        QCOMPARE(popup->animatedView()->geometry().center(), popup->rect().center());
        QCOMPARE(popup->subViewFrame(), popup->animatedView()->geometry());
        QCOMPARE(popup->removeLock(), 1);
    }

    void noticeLayoutFollowsItsText() {
        // Never shown, so the positions must already be right after construction; with no parent
        // to own it, the test deletes it itself.
        auto* popup = VmNoticePopView::noticeWithTitleLabel("Remove", "Sure?", nullptr);
        QCOMPARE(popup->titleLabel()->geometry().top(), 30);
        QCOMPARE(popup->titleLabel()->width(), 300);
        // QRect::bottom() is the last row inside, so + 1 gives the first row below and 20 is the
        // gap. A title at 30 that is 20 high has bottom 49 and puts the content at 70.
        QCOMPARE(popup->contentLabel()->geometry().top(),
                 popup->titleLabel()->geometry().bottom() + 1 + 20);
        QCOMPARE(popup->cancelBtn()->geometry(),
                 QRect(20, popup->contentLabel()->geometry().bottom() + 1 + 50, 140, 38));
        // Both buttons share a row that fills the panel's width: 20 + 140 + 20 + 140 + 20 = 340.
        QCOMPARE(popup->confirmBtn()->geometry(), QRect(180, popup->cancelBtn()->y(), 140, 38));
        QVERIFY(popup->confirmBtn()->geometry().bottom() < popup->bgView()->height());
        delete popup;
    }

    // A click on the dimmed area closes only the notice panel.
    void outsideClickClosesOnlyTheNotice_data() {
        QTest::addColumn<std::function<PopView*()>>("show");
        QTest::addColumn<bool>("closes");
        QTest::newRow("notice") << std::function<PopView*()>([] {
            return showNoticePopup("Remove", "Sure?", nullptr);
        }) << true;
        QTest::newRow("decision") << std::function<PopView*()>([] {
            return showDecisionPopup("Notice", "Remove it anyway?", nullptr);
        }) << false;
        QTest::newRow("rename") << std::function<PopView*()>([] {
            return showRenamePopup("vmnm://?ip=1", "Tokyo", nullptr);
        }) << false;
        QTest::newRow("share") << std::function<PopView*()>([] { return showSharePopup("k"); })
                               << false;
        QTest::newRow("network") << std::function<PopView*()>([] {
            return showNetworkErrorPopup();
        }) << false;
        // mainContentView() is called inside the lambda, so it is looked up when the test body
        // runs and its window is registered, not while the rows are built.
        QTest::newRow("update failed")
            << std::function<PopView*()>([] { return showUpdateFailPopup(mainContentView()); })
            << false;
    }
    void outsideClickClosesOnlyTheNotice() {
        QFETCH(std::function<PopView*()>, show);
        QFETCH(bool, closes);
        PopupTestWindow host;
        QVERIFY(host.exposed());
        QPointer<PopView> popup = show();
        QVERIFY(attached(popup, host.content));
        // The overlay covers the content view, so this corner is dimmed area for every row: even
        // the widest panel, 400, starts at x = 200.
        host.clickAt(QPoint(10, 10));
        if (closes) {
            // Closing starts within the click itself, while the pop-up can still be read; its
            // deletion comes later.
            QCOMPARE(popup->removeLock(), 0);
            QTRY_VERIFY(!popup);
        } else {
            // There is no event to wait for when nothing should happen, so enough time passes for
            // a wrongly started close to finish and be seen.
            QTest::qWait(400);  // longer than a fade
            QVERIFY(attached(popup, host.content));
            QCOMPARE(popup->removeLock(), 1);
        }
    }

    void clickInsideThePanelButOffItsButtonsKeepsIt() {
        PopupTestWindow host;
        QVERIFY(host.exposed());
        QPointer<PopView> popup = showNoticePopup("Remove", "Sure?", nullptr);
        const QPoint panelCorner = popup->animatedView()->geometry().topLeft();
        host.clickAt(panelCorner + QPoint(5, 5));
        // x = 170 also falls in the gap between the buttons, which span 20 to 159 and 180 to 319.
        host.clickAt(panelCorner + QPoint(170, 225));  // under the buttons
        QTest::qWait(400);
        QVERIFY(attached(popup, host.content));
    }

    void clicksNeverReachTheViewsBeneath() {
        PopupTestWindow host;
        QVERIFY(host.exposed());
        // Made before the pop-up, so it lies beneath it. The click at (50, 50) is inside this
        // button and outside the panel, where only the overlay can stop it.
        auto* beneath = new QPushButton("beneath", host.content);
        beneath->setGeometry(0, 0, 200, 100);
        beneath->show();
        QSignalSpy clicked(beneath, &QPushButton::clicked);
        QPointer<PopView> popup = showNetworkErrorPopup();
        host.clickAt(QPoint(50, 50));
        QCOMPARE(clicked.count(), 0);
        QVERIFY(attached(popup, host.content));
    }

    void noticeConfirmClosesThenRunsTheAction() {
        PopupTestWindow host;
        QVERIFY(host.exposed());
        // -1 stays if the action never runs, which tells that case apart from a lock of 0 or 1.
        int removeLockSeen = -1;
        QPointer<VmNoticePopView> popup;
        // The pointer is declared beforehand because the action reads it by reference, and only at
        // the click, when it has been assigned.
        popup = showNoticePopup("Remove", "Sure?", [&] { removeLockSeen = popup->removeLock(); });
        popup->confirmBtn()->click();
        // The action has run by the time click() returns, and it saw a pop-up already closing but
        // not yet deleted.
        QCOMPARE(removeLockSeen, 0);
        QTRY_VERIFY(!popup);
    }

    void noticeCancelAndCloseButtonsClose() {
        PopupTestWindow host;
        QVERIFY(host.exposed());
        QPointer<VmNoticePopView> notice = showNoticePopup("Remove", "Sure?", nullptr);
        notice->cancelBtn()->click();
        QTRY_VERIFY(!notice);
        QPointer<VmShareView> share = showSharePopup("k");
        share->bgView()->cancelBtn()->click();
        QTRY_VERIFY(!share);
    }

    // Escape keeps things as they are, like Cancel; only Confirm runs the action.
    void decisionClosesByItsButtonsOrEscape_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("runs");
        QTest::newRow("escape") << "escape" << false;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("confirm") << "confirm" << true;
    }
    void decisionClosesByItsButtonsOrEscape() {
        QFETCH(QString, answer);
        QFETCH(bool, runs);
        PopupTestWindow host;
        host.window.activateWindow();
        // Keyboard focus needs an active window; an exposed one is not enough for the Escape row.
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        bool ran = false;
        QPointer<VmNoticePopView> decision =
            showDecisionPopup("Notice", "Remove it anyway?", [&] { ran = true; });
        QVERIFY(decision && decision->isVisible());
        if (answer == "escape") {
            // Focus may arrive after the pop-up is shown, and a key sent earlier would go to
            // another widget.
            QTRY_VERIFY(decision->hasFocus());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        if (answer == "cancel") QTest::mouseClick(decision->cancelBtn(), Qt::LeftButton);
        if (answer == "confirm") QTest::mouseClick(decision->confirmBtn(), Qt::LeftButton);
        QTRY_VERIFY(!decision);
        // Checked after the panel is gone, so an action run at any point of the closing counts.
        QCOMPARE(ran, runs);
    }

    void laterPanelStacksOnTopAndEachClosesAlone() {
        PopupTestWindow host;
        QVERIFY(host.exposed());
        QPointer<PopView> first = showNetworkErrorPopup();
        QPointer<PopView> second = showSharePopup("k");
        // Qt stacks siblings in child order, the last on top, so a higher index means the later
        // panel covers the earlier one.
        const QObjectList& children = host.content->children();
        QVERIFY(children.indexOf(second) > children.indexOf(first));
        QCOMPARE(host.content->childAt(QPoint(10, 10)), second.data());
        second->removeSelf();
        QTRY_VERIFY(!second);
        QVERIFY(attached(first, host.content));
        first->removeSelf();
        QTRY_VERIFY(!first);
    }

    void showingWhileClosingKeepsThePopup() {
        PopupTestWindow host;
        QVERIFY(host.exposed());
        QPointer<PopView> popup = showNetworkErrorPopup();
        popup->removeSelf();
        QCOMPARE(popup->removeLock(), 0);
        // Showing again during the fade-out must call off the pending removal; the wait outlasts
        // that fade, and the opacity must climb back to full.
        popup->showPopViewOn(host.content);
        QTest::qWait(400);
        QVERIFY(attached(popup, host.content));
        QTRY_COMPARE(popup->panelOpacity(), 1.0);
    }

    // It has appeared once the fade-in ends (at once without one), and closing during the
    // fade-in means it never appears.
    void panelFadesInFromTransparent() {
        PopupTestWindow host;
        QVERIFY(host.exposed());
        QPointer<PopView> popup = showNetworkErrorPopup();
        // Connecting after the show is early enough here, since the signal comes only when the
        // fade-in ends.
        QSignalSpy appeared(popup.data(), &PopView::appeared);
        QVERIFY(popup->panelOpacity() < 1.0);
        QCOMPARE(appeared.count(), 0);
        QTRY_COMPARE(appeared.count(), 1);
        QCOMPARE(popup->panelOpacity(), 1.0);
        // An alpha of 179 out of 255 is about 70 % black.
        QCOMPARE(popup->dimmingColor(), QColor(0, 0, 0, 179));

        auto* still = new VmNetWorkView;
        still->setAnimatedEnable(false);
        // Without animation the signal is sent inside showPopViewOn(), so this spy must be
        // connected before the call.
        QSignalSpy stillAppeared(still, &PopView::appeared);
        still->showPopViewOn(host.content);
        QCOMPARE(stillAppeared.count(), 1);

        QPointer<PopView> closed = showNetworkErrorPopup();
        QSignalSpy closedAppeared(closed.data(), &PopView::appeared);
        closed->removeSelf();
        QTRY_VERIFY(!closed);
        QCOMPARE(closedAppeared.count(), 0);
    }

    void followsItsParentsSize() {
        PopupTestWindow host;
        QVERIFY(host.exposed());
        QPointer<PopView> popup = showNetworkErrorPopup();
        host.window.resize(850, 700);
        // The new size reaches the content view and then the pop-up through events, hence the
        // retry; the panel must be centred again as well.
        QTRY_COMPARE(popup->geometry(), host.content->rect());
        QCOMPARE(popup->animatedView()->geometry().center(), popup->rect().center());
    }
};

QTEST_MAIN(TestPopView)
#include "TestPopView.moc"
