// The drop-down selector and its list: geometry, choosing an item, closing by a click outside.
#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "PopupTestWindow.h"
#include "kit/VmColor.h"
#include "kit/VmImage.h"
#include "kit/VmOffsetButton.h"
#include "popups/PopView.h"
#include "popups/VmListPopup.h"
#include "popups/VmToggleBtnView.h"

namespace {

// Works the selector and its drop-down list as a user would: it opens the list, finds the popup,
// clicks an item or a place outside, and waits for the popup to go. The list is a direct child of
// the host's content rather than of the selector, so openPopup searches there and accepts only a
// popup whose removeLock() is 1; it gives null when none is open. One test leaves the selector out
// and calls showListPopup itself, to see what its callback receives.
VmFlipPopView* openPopup(QWidget* content) {
    for (auto* popup : content->findChildren<VmFlipPopView*>(Qt::FindDirectChildrenOnly)) {
        if (popup->removeLock() == 1) return popup;
    }
    return nullptr;
}

}  // namespace

class TestVmToggleBtnView : public QObject {
    Q_OBJECT
  private slots:
    void showsTheFirstItemBesideItsArrow() {
        VmToggleBtnView toggle({"Private", "Public"});
        toggle.resize(120, 22);
        toggle.show();
        QCOMPARE(toggle.selectedString(), QString("Private"));
        // The arrow stands 8 from the right edge and is centred in the height: (22 - 14) / 2 = 4.
        // The label ends one pixel before it, at 97 where the arrow starts at 98.
        QCOMPARE(toggle.pullImageView()->geometry(), QRect(120 - 8 - 14, 4, 14, 14));
        QCOMPARE(toggle.contentLabel()->geometry().left(), 8);
        QCOMPARE(toggle.contentLabel()->geometry().right() + 1, 120 - 8 - 14 - 1);
        QCOMPARE(toggle.contentLabel()->palette().color(QPalette::WindowText), defaultGrayColor());
    }

    void listForTwoItemsOpensFiveBelowTheBottomLeftCorner() {
        PopupTestWindow host;
        // The holder moves the selector away from the content's origin, so the list lands in the
        // right place only if its position is mapped through the parents.
        auto* holder = new QWidget(host.content);
        holder->setGeometry(300, 100, 200, 100);
        auto* toggle = new VmToggleBtnView({"Private", "Public"}, holder);
        toggle->setGeometry(30, 40, 120, 22);
        holder->show();
        QVERIFY(host.exposed());

        QTest::mouseClick(toggle->coverButton(), Qt::LeftButton);
        VmFlipPopView* popup = openPopup(host.content);
        QVERIFY(popup);
        // The popup covers the whole content with a fully transparent dimming, so nothing looks
        // darker although it also lies over the area outside the list.
        QCOMPARE(popup->geometry(), host.content->rect());
        QCOMPARE(popup->dimmingColor().alpha(), 0);
        // x is 300 + 30 = 330 and y is 100 + 40 + 22 + 5 = 167, with 27 for each of the two rows.
        // The list ends at 221, below the holder's bottom edge at 200, so it could not be shown
        // whole inside the holder.
        QCOMPARE(popup->animatedView()->geometry(), QRect(330, 100 + 40 + 22 + 5, 80, 54));
        const auto items = popup->animatedView()->findChildren<VmOffsetButton*>();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0]->geometry(), QRect(0, 0, 80, 27));
        QCOMPARE(items[1]->geometry(), QRect(0, 27, 80, 27));
        // The tag is the item's index from 0, which is how a chosen button is told from the
        // others.
        QCOMPARE(items[1]->property("tag").toInt(), 1);
        QCOMPARE(items[1]->attributedTitle().color, defaultTextColor());
        QCOMPARE(popup->animatedView()->cursor().shape(), Qt::PointingHandCursor);
    }

    void choosingAnItemShowsItAndClosesTheList() {
        PopupTestWindow host;
        auto* toggle = new VmToggleBtnView({"Private", "Public"}, host.content);
        toggle->setGeometry(20, 20, 120, 22);
        toggle->show();
        QVERIFY(host.exposed());
        QSignalSpy changed(toggle, &VmToggleBtnView::selectionChanged);
        toggle->openList();
        QPointer<VmFlipPopView> popup = openPopup(host.content);
        QVERIFY(popup);
        auto* second = popup->animatedView()->findChildren<VmOffsetButton*>()[1];
        // (40, 13) is the middle of an 80 x 27 item, mapped to the content's coordinates that
        // clickAt takes.
        host.clickAt(second->mapTo(host.content, QPoint(40, 13)));
        // The selection and its single signal are there right after the click; the popup is
        // deleted only later, so that check is retried.
        QCOMPARE(toggle->selectedString(), QString("Public"));
        QCOMPARE(changed.count(), 1);
        QTRY_VERIFY(!popup);
    }

    void clickOutsideTheListClosesIt() {
        PopupTestWindow host;
        auto* toggle = new VmToggleBtnView({"Private", "Public"}, host.content);
        toggle->setGeometry(20, 20, 120, 22);
        toggle->show();
        QVERIFY(host.exposed());
        toggle->openList();
        QPointer<VmFlipPopView> popup = openPopup(host.content);
        // With the selector at (20, 20) the list starts at (20, 47) and ends at (100, 101), so
        // this point is well outside it.
        host.clickAt(QPoint(600, 500));
        QTRY_VERIFY(!popup);
        // Closing by a click outside must leave the earlier choice alone.
        QCOMPARE(toggle->selectedString(), QString("Private"));
    }

    void callbackGetsTheButtonAndThePopup() {
        PopupTestWindow host;
        QVERIFY(host.exposed());
        QAbstractButton* chosen = nullptr;
        VmFlipPopView* from = nullptr;
        VmFlipPopView* popup = showListPopup(host.content, QPoint(10, 10), {"a", "b", "c"},
                                             [&](QAbstractButton* button, VmFlipPopView* p) {
                                                 chosen = button;
                                                 from = p;
                                             });
        // The width stays at 80 and the height grows with the items: 3 * 27 = 81.
        QCOMPARE(popup->animatedView()->size(), QSize(80, 81));
        // click() runs the callback before it returns, so both pointers can be compared without
        // waiting.
        popup->animatedView()->findChildren<VmOffsetButton*>()[2]->click();
        QCOMPARE(from, popup);
        QCOMPARE(chosen->property("tag").toInt(), 2);
        QCOMPARE(chosen->text(), QString("c"));
    }
};

QTEST_MAIN(TestVmToggleBtnView)
#include "TestVmToggleBtnView.moc"
