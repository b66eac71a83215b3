// The default button's looks under a real mouse, its busy spinner and its titles.
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>
#include <numbers>

#include "kit/VmColor.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmFont.h"
#include "kit/VmSpinnerView.h"

// Drives the button with simulated pointer events and compares its reported state and colours, and
// a few drawn pixels, with tables for each style. The pointer tests share one pattern: build a
// window holding a button, wait until it is exposed, move or press, then wait for the state to
// follow. The remaining tests read a button or spinner directly, mostly without showing it. The
// busy tests go through showHUD() and hideHUD(), which must leave the title and the enabled state
// as they were. The pointer's position outlives each test, so a test that needs a known start has
// to move it first.
class TestVmDefaultButton : public QObject {
    Q_OBJECT
  private:
    // The button is a child of the window and is destroyed with it. The window must stay declared
    // first, because the button's initialiser passes its address as the parent.
    struct Window {
        QWidget window;
        VmDefaultButton* button;
        Window(unsigned style) : button(new VmDefaultButton("Confirm", style, &window)) {
            window.resize(300, 200);
            button->setGeometry(40, 40, 140, 38);
            window.show();
        }
    };

    // Renders the widget afresh and reads one pixel, in the widget's own coordinates, so the
    // button's place in the window does not matter.
    static QColor pixel(QWidget* widget, QPoint at) {
        return widget->grab().toImage().pixelColor(at);
    }

  private slots:
    void initTestCase() { installApplicationFont(); }

    // Each list is indexed by state: 0 normal, 1 hover, 2 pressed. Style 1, for example, has
    // background FFE68C at index 1 while hovered, and the same title colour at all three.
    void coloursFollowTheMouse_data() {
        QTest::addColumn<unsigned>("style");
        QTest::addColumn<QStringList>("backgrounds");  // normal, hover, pressed ("" = none)
        QTest::addColumn<QStringList>("borders");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("grey outline")
            << 0u << QStringList{"", "", ""} << QStringList{"666666", "B3B3B3", "4D4D4D"}
            << QStringList{"FFFFFF", "E6E6E6", "999999"};
        QTest::newRow("yellow keeps its dark title")
            << 1u << QStringList{"FBD858", "FFE68C", "CCA929"} << QStringList{"", "", ""}
            << QStringList{"1A1A1A", "1A1A1A", "1A1A1A"};
        QTest::newRow("purple outline")
            << 2u << QStringList{"", "", ""} << QStringList{"A066FF", "C099FF", "6536B3"}
            << QStringList{"A066FF", "C099FF", "6536B3"};
    }
    void coloursFollowTheMouse() {
        QFETCH(unsigned, style);
        QFETCH(QStringList, backgrounds);
        QFETCH(QStringList, borders);
        QFETCH(QStringList, titles);
        Window w(style);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        VmDefaultButton* button = w.button;
        // A failed comparison in here returns from the lambda only. The test is marked as failed,
        // but the steps after the call still run.
        auto expect = [&](int state) {
            // An empty entry becomes an invalid QColor, meaning nothing is painted. It must not go
            // through the hex parser, which turns an empty string into opaque black.
            const QColor background = backgrounds[state].isEmpty()
                                          ? QColor()
                                          : colorWithHexColorString(backgrounds[state]);
            const QColor border =
                borders[state].isEmpty() ? QColor() : colorWithHexColorString(borders[state]);
            QCOMPARE(button->currentBackgroundColor(), background);
            QCOMPARE(button->currentBorderColor(), border);
            QCOMPARE(button->currentTitleColor(), colorWithHexColorString(titles[state]));
            // What is drawn: the fill beside the title, or the border along the top edge.
            if (background.isValid()) QCOMPARE(pixel(button, {6, 19}), background);
            // x = 70 is the middle of the 140-wide top edge, well away from the rounded corners.
            // The other outlined style has its border checked by the reported colour only.
            if (style == 0) QCOMPARE(pixel(button, {70, 0}), border);
        };
        const QPoint centre = button->rect().center();
        // In window coordinates: inside the 300 by 200 window, but beyond the button, which ends
        // at x = 180 and y = 78.
        const QPoint outside(280, 180);
        // The pointer may still rest where an earlier case left it.
        QTest::mouseMove(&w.window, outside);
        QTRY_COMPARE(button->visualState(), VmDefaultButton::VisualState::Normal);
        expect(0);
        QTest::mouseMove(button, centre);
        // Enter and leave events come through the event loop, so hover is waited for, whereas a
        // simulated press is delivered directly and its state is read at once.
        QTRY_COMPARE(button->visualState(), VmDefaultButton::VisualState::Hover);
        expect(1);
        QTest::mousePress(button, Qt::LeftButton, {}, centre);
        QCOMPARE(button->visualState(), VmDefaultButton::VisualState::Pressed);
        expect(2);
        // Attached after the press, so the single click counted below comes from the release.
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
        // Releasing the button returns to normal even with the pointer still over it.
        QCOMPARE(button->visualState(), VmDefaultButton::VisualState::Normal);
        QCOMPARE(clicks.size(), 1);
        expect(0);
        // Each move is waited for: on a busy X server the leave can arrive after the next enter.
        QTest::mouseMove(&w.window, outside);
        QTRY_VERIFY(!button->underMouse());
        QTest::mouseMove(button, centre);
        // Hover has to be reachable again after a click, once the pointer has left and come back.
        QTRY_COMPARE(button->visualState(), VmDefaultButton::VisualState::Hover);
        QTest::mouseMove(&w.window, outside);
        QTRY_COMPARE(button->visualState(), VmDefaultButton::VisualState::Normal);
        expect(0);
    }

    void hidingReturnsToNormal() {
        Window w(1);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QTest::mouseMove(w.button, w.button->rect().center());
        QTRY_COMPARE(w.button->visualState(), VmDefaultButton::VisualState::Hover);
        // The pointer does not move here, so the reset has to come from hiding. Otherwise the
        // button could still look hovered when it is shown again.
        w.button->hide();
        QCOMPARE(w.button->visualState(), VmDefaultButton::VisualState::Normal);
    }

    void initialLooks() {
        VmDefaultButton grey("Back", 0);
        QCOMPARE(grey.attributedTitle().font.pixelSize(), 14);
        QCOMPARE(grey.currentCornerRadius(), 4.0);
        VmDefaultButton yellow("Done", 1);
        QCOMPARE(yellow.attributedTitle().font.weight(), QFont::Medium);
        QCOMPARE(yellow.attributedTitle().font.pixelSize(), 14);
        VmDefaultButton purple("Change", 2);
        QCOMPARE(purple.attributedTitle().font.pixelSize(), 10);
        QCOMPARE(purple.currentCornerRadius(), 10.0);
    }

    void customFontIsAlwaysYellow() {
        // Passing a font and title colour gives the yellow fill although the style number is 0,
        // and btnStyle() goes on reporting 0. The style number therefore does not tell which look
        // such a button has.
        VmDefaultButton button("OK", 0, defaultFontWithSize(16), defaultTextColor());
        QCOMPARE(button.btnStyle(), 0u);
        QCOMPARE(button.currentBackgroundColor(), defaultYellowColor());
        QCOMPARE(button.currentBorderColor(), QColor());
        QCOMPARE(button.attributedTitle().font.pixelSize(), 16);
        QCOMPARE(button.currentCornerRadius(), 4.0);
    }

    void busySpinnerPictureFollowsStyle_data() {
        QTest::addColumn<unsigned>("style");
        QTest::addColumn<QString>("picture");
        QTest::newRow("grey") << 0u << "icon_defaultBtn_hudCircle";
        QTest::newRow("yellow") << 1u << "icon_defaultBtn_hudCircle";
        QTest::newRow("purple") << 2u << "icon_purpleBtn_hudCircle";
    }
    void busySpinnerPictureFollowsStyle() {
        QFETCH(unsigned, style);
        QFETCH(QString, picture);
        Window w(style);
        // isVisible() is true only when the parents are shown too, so the overlay checks below
        // need a window on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.button->showHUD();
        QCOMPARE(w.button->hudView()->imageName(), picture);
        // A size hint with real extent shows that a picture was found under the name, not just
        // that the name was stored.
        QVERIFY(!w.button->hudView()->sizeHint().isEmpty());
        QVERIFY(w.button->hudView()->isSpinning());
        QVERIFY(!w.button->isEnabled());
        // The title is blanked while the spinner is up, and hideHUD() has to bring it back.
        QVERIFY(w.button->attributedTitle().text.isEmpty());
        QVERIFY(w.button->hudBgView()->isVisible());
        // The overlay covers the whole button, in the button's own coordinates.
        QCOMPARE(w.button->hudBgView()->geometry(), w.button->rect());
        // The spinner sits in the middle of the button.
        QCOMPARE(w.button->hudView()->geometry().center(), w.button->rect().center());

        w.button->hideHUD();
        QCOMPARE(w.button->attributedTitle().text, QString("Confirm"));
        QVERIFY(w.button->isEnabled());
        QVERIFY(!w.button->hudBgView()->isVisible());
        QVERIFY(!w.button->hudView()->isSpinning());
    }

    void busyButtonTakesNoClicks() {
        Window w(1);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QSignalSpy clicks(w.button, &QAbstractButton::clicked);
        w.button->showHUD();
        // showHUD() disables the button, and a disabled Qt button does not emit clicked().
        QTest::mouseClick(w.button, Qt::LeftButton, {}, w.button->rect().center());
        QCOMPARE(clicks.size(), 0);
    }

    void secondShowHudKeepsTheTitle() {
        VmDefaultButton button("Done", 1);
        button.showHUD();
        // By now the displayed title is empty. If the second call saved it again, the blank would
        // replace "Done" and hideHUD() would restore nothing.
        button.showHUD();
        button.hideHUD();
        QCOMPARE(button.attributedTitle().text, QString("Done"));
    }

    void spinnerTurnsClockwiseOncePerSecond() {
        VmSpinnerView spinner("icon_defaultBtn_hudCircle");
        const QVariantAnimation* turn = spinner.rotationAnimation();
        QCOMPARE(turn->objectName(), QString("rotation"));
        QCOMPARE(turn->duration(), 1000);
        // In Qt a loop count of -1 repeats until the animation is stopped.
        QCOMPARE(turn->loopCount(), -1);
        // The float nearest to 2π.
        QCOMPARE(turn->startValue().toFloat(), 6.2831855f);
        QCOMPARE(turn->endValue().toFloat(), 0.0f);
        // The angle falls from 2π to 0; on screen the picture turns clockwise (Qt's positive
        // rotation on a top-left-origin surface).
        QCOMPARE(VmSpinnerView::clockwiseDegreesForAngle(2 * std::numbers::pi), 0.0);
        // A quarter of the way through the turn: 2π - 1.5π leaves 0.5π, which is 90 degrees
        // clockwise.
        QCOMPARE(VmSpinnerView::clockwiseDegreesForAngle(1.5 * std::numbers::pi), 90.0);
        QCOMPARE(VmSpinnerView::clockwiseDegreesForAngle(0), 360.0);
    }

    void newTitleIsDarkMiddleBold() {
        VmDefaultButton button("Change", 2);
        // Style 2 starts with a 10 pixel title, so the 14 pixel medium font and dark colour
        // checked below come from this call and not from the style.
        button.setNewTitle("Private");
        QCOMPARE(button.attributedTitle().text, QString("Private"));
        QCOMPARE(button.attributedTitle().font.weight(), QFont::Medium);
        QCOMPARE(button.attributedTitle().font.pixelSize(), 14);
        QCOMPARE(button.attributedTitle().color, defaultTextColor());
        QCOMPARE(button.tmpAttriTitle().text, QString("Private"));
    }

    void titleIsCentredAtNaturalSize() {
        VmDefaultButton button("Confirm", 1);
        button.resize(140, 38);
        const QRectF title = button.titleRect();
        // Half of 140 and half of 38. QRectF keeps the exact centre, while an integer QRect of
        // even size would round it.
        QCOMPARE(title.center(), QPointF(70, 19));
        // The upper bound shows that the rectangle fits the text and is not stretched over the
        // button.
        QVERIFY(title.width() > 20 && title.width() < 140);
    }
};

QTEST_MAIN(TestVmDefaultButton)
#include "TestVmDefaultButton.moc"
