// Panels, rows and helpers: corner masks, close button, warning line, tip box, hover
// monitor, equal distribution and click helpers.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "kit/VmAlertView.h"
#include "kit/VmButtons.h"
#include "kit/VmColor.h"
#include "kit/VmFont.h"
#include "kit/VmImage.h"
#include "kit/VmMouseMonitorView.h"
#include "kit/VmRoundedBgView.h"
#include "kit/VmRoundedView.h"
#include "kit/VmRows.h"
#include "kit/VmTextImageView.h"
#include "kit/VmTips.h"
#include "kit/VmViewExtensions.h"

namespace {

// Paints the widget off screen with grab() and reads one pixel, so the widget need not be shown
// first. The point is in image pixels, which match widget coordinates at a device pixel ratio of
// 1.
QColor pixel(QWidget* widget, QPoint at) {
    return widget->grab().toImage().pixelColor(at);
}

}  // namespace

// Qt Test runs each private slot as a test of its own, apart from initTestCase, which runs once at
// the start, and the _data slots, which supply the rows for the slot whose name they extend. There
// are no fields, so every test builds its own widgets and leaves nothing for the next one.
class TestVmViews : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { installApplicationFont(); }

    // The mask is a sum of corner bits: 1 + 2 gives the top pair, 4 + 8 = 12 the bottom pair, and
    // 15 all four. The rows test the pairs together, so they do not pin which bit of a pair is
    // left and which is right.
    void cornerMaskRoundsOnlyChosenCorners_data() {
        QTest::addColumn<unsigned>("mask");
        QTest::addColumn<QList<bool>>("rounded");  // top-left, top-right, bottom-left, bottom-right
        QTest::newRow("3: both top corners") << 3u << QList<bool>{true, true, false, false};
        QTest::newRow("15: all") << 15u << QList<bool>{true, true, true, true};
        QTest::newRow("12: both bottom corners") << 12u << QList<bool>{false, false, true, true};
        QTest::newRow("0: none") << 0u << QList<bool>{false, false, false, false};
    }
    void cornerMaskRoundsOnlyChosenCorners() {
        QFETCH(unsigned, mask);
        QFETCH(QList<bool>, rounded);
        // With radius 15 the arc's centre is 15 pixels in from both edges. The middle of the
        // outermost pixel is about 20.5 pixels from that centre, so a rounded corner leaves it
        // wholly unpainted.
        VmRoundedView view(mask, 15);
        view.setBackgroundColor(QColor("#222026"));
        view.resize(100, 80);
        const QImage image = view.grab().toImage();
        // Same order as the flags in "rounded". The last pixel of a 100 by 80 image is (99, 79).
        const QList<QPoint> corners{{0, 0}, {99, 0}, {0, 79}, {99, 79}};
        for (int i = 0; i < 4; ++i) {
            const QColor colour = image.pixelColor(corners[i]);
            if (rounded[i]) {
                // Just the alpha is compared, because the colour channels of a fully transparent
                // pixel mean nothing.
                QCOMPARE(colour.alpha(), 0);
            } else {
                QCOMPARE(colour, QColor("#222026"));
            }
        }
        // The centre must be filled whatever the mask is. Without this check a view that painted
        // nothing would pass the row for mask 15.
        QCOMPARE(image.pixelColor(50, 40), QColor("#222026"));
    }

    void roundedViewIsWhiteByDefault() {
        VmRoundedView view(VmRoundedView::kAllCorners, 8);
        QCOMPARE(view.backgroundColor(), QColor(Qt::white));
    }

    void roundedBgViewCloseButton() {
        VmRoundedBgView panel;
        QCOMPARE(panel.corner(), 3u);
        QCOMPARE(panel.radius(), 15.0);
        panel.resize(340, 232);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The button keeps 5 pixels from the top and right edges: x is 340 - 5 - 34 = 301, and its
        // last column is 334.
        QCOMPARE(panel.cancelBtn()->geometry(), QRect(340 - 5 - 34, 5, 34, 34));
        QCOMPARE(panel.image(), QString("icon_customView_cancel"));
        // Without a callback a click does nothing; with one it is called.
        QTest::mouseClick(panel.cancelBtn(), Qt::LeftButton);
        int cancelled = 0;
        panel.cancelBlock = [&] { ++cancelled; };
        QTest::mouseClick(panel.cancelBtn(), Qt::LeftButton);
        QCOMPARE(cancelled, 1);
        // The new name is read back from the button, which shows that the panel hands its image on
        // instead of just storing it.
        panel.setImage("icon_done_pullDown");
        QCOMPARE(panel.cancelBtn()->imageName(), QString("icon_done_pullDown"));
    }

    void alertViewLayoutAndText() {
        VmAlertView alert("Please fill in the server key");
        alert.resize(300, 16);
        alert.show();
        QVERIFY(QTest::qWaitForWindowExposed(&alert));
        // The 12-pixel icon and a gap of 4 put the text at x = 16, which leaves 300 - 16 = 284 for
        // its width.
        QCOMPARE(alert.alertIcon()->geometry(), QRect(0, 0, 12, 12));
        QCOMPARE(alert.alertIcon()->imageName(), QString("icon_step3_alert"));
        QCOMPARE(alert.alertFiled()->geometry(), QRect(16, 0, 284, 16));
        // This geometry is relative to the field around it, so it starts at 0 and not at 16.
        QCOMPARE(alert.alertFiled()->textView()->geometry(), QRect(0, 0, 284, 16));
        QCOMPARE(alert.info(), QString("Please fill in the server key"));
        alert.setContnet("Name taken");
        QCOMPARE(alert.info(), QString("Name taken"));
    }

    void tipBoxLooks() {
        VmTips tip("Copy Success");
        // The box has this size straight from its constructor; the test neither resizes nor shows
        // it.
        QCOMPARE(tip.size(), QSize(255, 44));
        QCOMPARE(tip.message(), QString("Copy Success"));
        QCOMPARE(tip.bgView()->backgroundColor(), QColor("#8A4DEF"));
        QCOMPARE(tip.bgView()->radius(), 8.0);
        QCOMPARE(tip.contentLabel()->font().pixelSize(), 16);
        QCOMPARE(tip.contentLabel()->palette().color(QPalette::WindowText), defaultTextColor());
        const QRect label = tip.contentLabel()->geometry();
        QVERIFY(label.width() <= 240 && label.height() <= 40);
        // QRect::center() rounds down: a box of 255 by 44 has its centre at (127, 21). The
        // tolerance of one pixel absorbs that rounding for the label as well.
        QVERIFY(qAbs(label.center().x() - 127) <= 1 && qAbs(label.center().y() - 22) <= 1);
        // A label at most 240 wide and centred near 127 starts at about x = 7, so x = 4 is bare
        // background. Half way down the box it is also clear of the rounded corners.
        QCOMPARE(pixel(&tip, {4, 22}), QColor("#8A4DEF"));
    }

    void monitorReportsHoverAndPressWithoutTakingTheClick() {
        QList<int> events;  // outlives the window, whose teardown may still report
        QWidget window;
        window.resize(300, 200);
        auto* card = new QWidget(&window);
        // The card leaves free space in the window, so the pointer has somewhere to go when it
        // must leave the card.
        card->setGeometry(20, 20, 200, 120);
        QAbstractButton* cover = coverBtn(card);
        addMouseMonitor(card, [&](int type, QWidget* view) {
            QCOMPARE(view, card);
            events.append(type);
        });
        QSignalSpy clicks(cover, &QAbstractButton::clicked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(cover->geometry(), card->rect());

        // The pointer goes in before the click, so the enter event is already reported and cleared
        // when the click's own events are compared.
        QTest::mouseMove(card, QPoint(100, 60));
        QTRY_VERIFY(events.contains(VmMouseMonitorView::kMouseEntered));
        events.clear();
        // The click lands where the pointer already is. The list must then hold exactly down and
        // up, while the button beneath still gets its one click.
        QTest::mouseClick(cover, Qt::LeftButton, {}, QPoint(100, 60));
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(events,
                 (QList<int>{VmMouseMonitorView::kMouseDown, VmMouseMonitorView::kMouseUp}));
        events.clear();
        // (290, 190) lies outside the card, which ends at x = 219 and y = 139. The exit may arrive
        // through the event loop, hence the retrying check.
        QTest::mouseMove(&window, QPoint(290, 190));
        QTRY_VERIFY(events.contains(VmMouseMonitorView::kMouseExited));
    }

    void hidingTheMonitorReportsExit() {
        QList<int> events;
        QWidget window;
        window.resize(100, 100);
        addMouseMonitor(&window, [&](int type, QWidget*) { events.append(type); });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Drops whatever showing the window reported, so an exit found later can come just from
        // hiding it.
        events.clear();
        window.hide();
        QTRY_VERIFY(events.contains(VmMouseMonitorView::kMouseExited));
    }

    void destroyingTheViewReportsNothing() {
        QList<int> events;
        auto* window = new QWidget;
        window->resize(100, 100);
        addMouseMonitor(window, [&](int type, QWidget*) { events.append(type); });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        events.clear();
        delete window;
        // Gives a report that was queued during deletion the chance to arrive before the list is
        // checked.
        QCoreApplication::processEvents();
        QVERIFY(events.isEmpty());
    }

    void distributeGivesEqualSizes_data() {
        QTest::addColumn<int>("axis");
        QTest::addColumn<int>("count");
        QTest::addColumn<qreal>("spacing");
        QTest::addColumn<QList<QRect>>("frames");
        // Two buttons in a 460-wide step: 15 + 205 + 20 + 205 + 15.
        QTest::newRow("horizontal pair")
            << 0 << 2 << 20.0 << QList<QRect>{{15, 5, 205, 38}, {240, 5, 205, 38}};
        // A drop-down list: three 27-high rows stacked with no gaps.
        QTest::newRow("vertical list")
            << 1 << 3 << 0.0 << QList<QRect>{{0, 0, 80, 27}, {0, 27, 80, 27}, {0, 54, 80, 27}};
    }
    void distributeGivesEqualSizes() {
        QFETCH(int, axis);
        QFETCH(int, count);
        QFETCH(qreal, spacing);
        QFETCH(QList<QRect>, frames);
        QWidget parent;
        // The size along the axis is what gets shared out: (460 - 15 - 15 - 20) / 2 = 205 for the
        // pair, and 81 / 3 = 27 for the list.
        parent.resize(axis == 0 ? 460 : 80, axis == 0 ? 100 : 81);
        QList<QWidget*> views;
        for (int i = 0; i < count; ++i) {
            auto* view = new QWidget(&parent);
            // The 10 along the axis is a placeholder that the distribution replaces. Position and
            // size across the axis, such as y = 5 and height 38, must survive unchanged.
            view->setGeometry(axis == 0 ? QRect(0, 5, 10, 38) : QRect(0, 0, 80, 10));
            views.append(view);
        }
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        const qreal inset = axis == 0 ? 15 : 0;
        vm_distributeAxis(views, axis, spacing, inset, inset);
        for (int i = 0; i < count; ++i)
            QCOMPARE(views[i]->geometry(), frames[i]);
        // The sizes follow the parent.
        parent.resize(parent.width() + (axis == 0 ? 40 : 0), parent.height() + (axis == 1 ? 3 : 0));
        // The pair's parent grows to 500, giving (500 - 30 - 20) / 2 = 225 each; the list's grows
        // to 84, giving 28 each. Both amounts divide evenly, so equal sizes can be demanded.
        QCOMPARE(views[0]->geometry().size(), views[1]->geometry().size());
        // right() and bottom() name the last pixel inside, so 1 is added to get the edge. The last
        // view plus its inset must end exactly at the parent's new edge.
        QCOMPARE(axis == 0 ? views.last()->geometry().right() + 1 + 15
                           : views.last()->geometry().bottom() + 1,
                 axis == 0 ? parent.width() : parent.height());
    }

    void clickBlockIsReplaced() {
        QPushButton button;
        int first = 0;
        int second = 0;
        addClickBlock(&button, [&](QAbstractButton*) { ++first; });
        button.click();
        // If this handler were added beside the first one, the second click would raise "first" to
        // 2.
        addClickBlock(&button, [&](QAbstractButton* clicked) {
            QCOMPARE(clicked, &button);
            ++second;
        });
        button.click();
        QCOMPARE(first, 1);
        QCOMPARE(second, 1);
    }

    void pictureButtonsAndCursor() {
        int clicks = 0;
        auto* button = btnWithImage<VmPointBtn>(
            "icon_done_pullDown", [&] { ++clicks; }, false);
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        button->click();
        QCOMPARE(clicks, 1);
        // The button was made without a parent, so the test owns it and deletes it.
        delete button;
        VmImageButton* cancel = defaultCancelButton(nullptr);
        QCOMPARE(cancel->size(), QSize(34, 34));
        cancel->click();  // a missing callback is skipped
        delete cancel;
    }

    void layerColoursAreRemembered() {
        QWidget view;
        // An invalid colour is how a view with no background set is told apart from one set to
        // some colour.
        QVERIFY(!vm_backgroundColor(&view).isValid());
        vm_setBackgroundColor(&view, QColor("#38373A"));
        setCornerRadius(&view, 4);
        QCOMPARE(vm_backgroundColor(&view), QColor("#38373A"));
        QCOMPARE(cornerRadius(&view), 4.0);
        view.resize(40, 40);
        QCOMPARE(pixel(&view, {20, 20}), QColor("#38373A"));
        // The test is for inequality because what shows behind the corner is not laid down here.
        QVERIFY(pixel(&view, {0, 0}) != QColor("#38373A"));  // the rounded corner
    }

    void rowsHaveTheirParts() {
        QWidget* line = makeSeparatorLine();
        QCOMPARE(line->height(), 1);
        delete line;
        VmRoundedView* card = makeCardView();
        QCOMPARE(card->backgroundColor(), QColor("#2D2B32"));
        QCOMPARE(card->radius(), 4.0);
        QCOMPARE(card->corner(), 15u);
        delete card;

        QWidget* warning = makeWarningRow("Please check the key and try again.");
        // The row's height depends on how its text wraps, so the height for a width of 200 is
        // asked for before resizing.
        warning->resize(200, warning->heightForWidth(200));
        warning->show();
        QVERIFY(QTest::qWaitForWindowExposed(warning));
        auto* icon = warning->findChild<VmImageView*>();
        QCOMPARE(icon->geometry(), QRect(0, 0, 12, 12));
        auto* label = warning->findChild<QLabel*>();
        // The 12-pixel icon plus a gap of 4.
        QCOMPARE(label->geometry().left(), 16);
        QCOMPARE(label->palette().color(QPalette::WindowText), defaultYellowColor());
        delete warning;

        QWidget* bullet = makeBulletRow("Private");
        bullet->resize(200, bullet->heightForWidth(200));
        bullet->show();
        QVERIFY(QTest::qWaitForWindowExposed(bullet));
        auto* bulletLabel = bullet->findChild<QLabel*>();
        // The dot is looked up by position. (2, 7) falls inside its expected 6 by 6 square at (0,
        // 5), and childAt returns null if no child is there.
        QWidget* dot = bullet->childAt(2, 7);
        QVERIFY(dot && dot != bulletLabel);
        QCOMPARE(dot->geometry(), QRect(0, 5, 6, 6));
        // The 6-pixel dot plus a gap of 4.
        QCOMPARE(bulletLabel->geometry().left(), 10);
        QCOMPARE(bulletLabel->font().weight(), QFont::Bold);
        delete bullet;
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestVmViews)
#include "TestVmViews.moc"
