// The kit's keyboard handling on small fixtures: reading order, the ring that only keyboard use
// shows, Enter and Space on buttons and links, pop-ups that keep Tab inside, close on Escape
// and block the keys of what lies beneath, and the announcement of a new pop-up.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "kit/VmButtons.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmKeyboardAccess.h"
#include "kit/VmLinkTextView.h"
#include "popups/PopView.h"

namespace {

// Drives a real, activated window with synthetic clicks and key presses, then checks what the kit
// leaves behind: the focus widget, accessible names, signal counts and the geometry of the ring
// widget. The keyboard handling is installed once for the whole run, while each test gets a new
// window that owns its fixtures. Whether the user is navigating by keyboard is asked of a free
// function, not of a window, so every test begins with a click to reset it. The helpers here find
// the ring, map rectangles into the window's coordinates and build named buttons to tab between.
QWidget* shownRing(QWidget* window) {
    auto* ring = window->findChild<QWidget*>(QStringLiteral("vmFocusRing"));
    return ring && ring->isVisible() ? ring : nullptr;
}

// Ring geometry is compared in window coordinates, so a widget's own rectangle must be shifted
// first. A button at (20, 20) directly in the window has rect (0, 0, 100, 30), which becomes (20,
// 20, 100, 30); nested parents add their offsets through mapTo.
QRect inWindow(QWidget* widget, QRect part) {
    return part.translated(widget->mapTo(widget->window(), QPoint(0, 0)));
}

// The place is relative to the parent, which also owns the button. On a parent that is not shown
// yet, as with the pop-up's panel, show() only lets the button appear together with it.
VmDefaultButton* button(const QString& title, QRect place, QWidget* parent) {
    auto* made = new VmDefaultButton(title, VmDefaultButton::kYellow, parent);
    made->setGeometry(place);
    made->show();  // the window is already shown
    return made;
}

// Reads accessible names rather than titles. button() sets no name itself, so comparisons rely on
// the kit button reporting its title as its name.
QStringList names(const QList<QWidget*>& widgets) {
    QStringList result;
    for (QWidget* widget : widgets)
        result.append(widget->accessibleName());
    return result;
}

}  // namespace

// QtTest runs the private slots as tests, with init() and cleanup() around each one and around
// each data row.
class TestVmKeyboardAccess : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { installKeyboardAccess(); }

    void init() {
        window_ = new QWidget;
        window_->resize(400, 300);
        window_->show();
        window_->activateWindow();
        // Qt reports a focus widget only while one of the program's windows is active, so the
        // focus checks would fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(window_));
        // Each test starts as a mouse user.
        QTest::mouseClick(window_, Qt::LeftButton, {}, QPoint(1, 1));
    }
    void cleanup() { delete window_; }

    void stopsFollowReadingOrderContainerByContainer() {
        // Made in scrambled order; a left column (a container) and a right one.
        auto* right = new QWidget(window_);
        // The right column is made first yet must come second: position decides, not creation
        // order. The left column is finished before the right one starts, so "left second line" at
        // y 60 precedes "right top" at y 10.
        right->setGeometry(200, 0, 200, 300);
        right->show();
        auto* left = new QWidget(window_);
        left->setGeometry(0, 0, 200, 300);
        left->show();
        button("right bottom", {10, 200, 80, 30}, right);
        button("left second line", {10, 60, 80, 30}, left);
        button("right top", {10, 10, 80, 30}, right);
        button("left top right", {100, 12, 80, 30}, left);  // 2 lower: the same line
        button("left top left", {10, 10, 80, 30}, left);
        // The hidden and the disabled button have places in the left column, but neither may
        // appear in the expected list.
        auto* hidden = button("hidden", {10, 100, 80, 30}, left);
        hidden->hide();
        auto* disabled = button("disabled", {10, 140, 80, 30}, left);
        disabled->setEnabled(false);
        QCOMPARE(names(vm_keyboardStops(window_)),
                 (QStringList{"left top left", "left top right", "left second line", "right top",
                              "right bottom"}));
    }

    void aRoleGivenAfterTheControlWasMadeIsTheOneReported() {
        // A kit button names itself as it is made, which has Qt make and keep its interface.
        auto* box = new VmImageButton(QString(), window_);
        box->show();
        // This query makes sure an interface reporting Button exists before the role changes;
        // without it the test could pass on an interface made afterwards.
        QCOMPARE(QAccessible::queryAccessibleInterface(box)->role(), QAccessible::Button);
        vm_setAccessible(box, QStringLiteral("Remember me"), QAccessible::CheckBox);
        QAccessibleInterface* named = QAccessible::queryAccessibleInterface(box);
        QCOMPARE(named->role(), QAccessible::CheckBox);
        QCOMPARE(named->text(QAccessible::Name), QStringLiteral("Remember me"));
        // The CheckBox role alone does not make the control checkable; that starts with the first
        // call that sets a checked state, even though the interface pointer stays the same.
        QVERIFY(!named->state().checkable);
        vm_setAccessibleChecked(box, true);
        QVERIFY(named->state().checkable);
        QVERIFY(named->state().checked);
        vm_setAccessibleChecked(box, false);
        QVERIFY(!named->state().checked);
    }

    void tabShowsTheRingAndAClickEndsIt() {
        auto* first = button("first", {20, 20, 100, 30}, window_);
        auto* second = button("second", {20, 80, 100, 30}, window_);
        QSignalSpy clicks(second, &QAbstractButton::clicked);
        // A mouse click presses the button without giving it the keyboard.
        QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
        QCOMPARE(clicks.count(), 1);
        QVERIFY(!second->hasFocus());
        // Gives a ring that is shown with a delay time to appear, so that its absence means
        // something.
        QTest::qWait(20);
        QVERIFY(!shownRing(window_));

        // Nothing has focus yet, so the key goes to the window itself and must land on the first
        // stop.
        QTest::keyClick(window_, Qt::Key_Tab);
        QVERIFY(first->hasFocus());
        QVERIFY(isKeyboardNavigating());
        QTRY_VERIFY(shownRing(window_));
        const QRect ring = shownRing(window_)->geometry();
        // The ring must enclose the whole button, which ends at y 49, and stay clear of the next
        // one, which starts at y 80.
        QVERIFY(ring.contains(inWindow(first, first->rect())));
        QVERIFY(!ring.intersects(inWindow(second, second->rect())));
        QCOMPARE(first->geometry(), QRect(20, 20, 100, 30));  // the layout stays as it was
        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(second->hasFocus());
        QTest::keyClick(second, Qt::Key_Tab);  // round again
        QVERIFY(first->hasFocus());
        QTest::keyClick(first, Qt::Key_Backtab);
        QVERIFY(second->hasFocus());
        QTRY_VERIFY(shownRing(window_)->geometry().contains(inWindow(second, second->rect())));

        // This point lies outside both buttons, so a click on empty space is enough to end
        // keyboard use.
        QTest::mouseClick(window_, Qt::LeftButton, {}, QPoint(300, 250));
        QTRY_VERIFY(!shownRing(window_));
        QVERIFY(!isKeyboardNavigating());
    }

    void enterAndSpacePressButtons_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("Return") << Qt::Key_Return;
        QTest::newRow("keypad Enter") << Qt::Key_Enter;
        QTest::newRow("Space") << Qt::Key_Space;
    }
    void enterAndSpacePressButtons() {
        QFETCH(Qt::Key, key);
        auto* titled = button("titled", {20, 20, 100, 30}, window_);
        auto* picture = new VmImageButton(QStringLiteral("icon_node_edit"), window_);
        picture->setGeometry(150, 20, 24, 24);
        picture->show();
        picture->setAccessibleName(QStringLiteral("Rename node"));
        // The list follows reading order, x 20 before x 150, because each pass presses Tab only
        // once. The first pass sends it to the window, as nothing has focus; the second sends it
        // to the button just pressed.
        for (QAbstractButton* pressed : QList<QAbstractButton*>{titled, picture}) {
            QSignalSpy clicks(pressed, &QAbstractButton::clicked);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window_,
                            Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), pressed);
            QTest::keyClick(pressed, key);
            QCOMPARE(clicks.count(), 1);
        }
    }

    void tabGoesFromLinkToLinkAndEnterClicksTheFocusedOne() {
        // One widget holds two stops. Tab moves from Guide to Terms while the focus widget stays
        // the same, so the accessible name shows which link is current.
        VmLinkTextView* links = textViewLinkStringWith(
            QStringLiteral("Read the Guide or the Terms today"), {},
            {QStringLiteral("Guide"), QStringLiteral("Terms")}, Qt::yellow, false, window_);
        links->setGeometry(10, 10, 300, 30);
        links->show();
        auto* after = button("after", {20, 100, 100, 30}, window_);
        QSignalSpy clicked(links, &VmLinkTextView::linkClicked);

        QTest::keyClick(window_, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), links);
        QCOMPARE(links->accessibleName(), QStringLiteral("Guide"));
        QTRY_VERIFY(shownRing(window_));
        // The ring marks the link, not the whole text.
        QVERIFY(shownRing(window_)->width() < links->width() / 2);
        QTest::keyClick(links, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), links);
        QCOMPARE(links->accessibleName(), QStringLiteral("Terms"));
        QTest::keyClick(links, Qt::Key_Return);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.takeFirst().at(0).toString(), QStringLiteral("Terms"));
        // Past the last link, Tab leaves the text for the next control.
        QTest::keyClick(links, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        QTest::keyClick(after, Qt::Key_Backtab);  // back in at the last link
        QCOMPARE(links->accessibleName(), QStringLiteral("Terms"));
        QTest::keyClick(links, Qt::Key_Down);  // arrows do not scroll the fitted text
        QCOMPARE(links->verticalScrollBar()->value(), 0);
    }

    void popUpKeepsTabInsideClosesOnEscapeAndBlocksKeysBeneath() {
        auto* beneath = button("beneath", {20, 20, 100, 30}, window_);
        QSignalSpy beneathClicks(beneath, &QAbstractButton::clicked);
        QTest::keyClick(window_, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), beneath);

        // The spy must exist before the pop-up is shown, or the announcement would be missed.
        QSignalSpy announced(VmAnnouncements::shared(), &VmAnnouncements::announced);
        auto* panel = new QWidget;
        panel->resize(200, 100);
        auto* label = new QLabel(QStringLiteral("Are you sure?"), panel);
        label->setGeometry(10, 5, 180, 20);
        auto* cancel = button("Cancel", {10, 50, 80, 30}, panel);
        auto* confirm = button("Confirm", {110, 50, 80, 30}, panel);
        // The QPointer turns null when the pop-up is destroyed, which is how the test later sees
        // that Escape closed it.
        QPointer<PopView> popup = new PopView(panel);
        popup->setAnimatedEnable(false);
        popup->showPopViewOn(window_);
        // Opened from the keyboard: the first control has it; a screen reader hears the text.
        QCOMPARE(QApplication::focusWidget(), cancel);
        QCOMPARE(announced.count(), 1);
        QCOMPARE(announced.at(0).at(0).value<QWidget*>(), popup.data());
        QCOMPARE(announced.at(0).at(1).toString(), QStringLiteral("Are you sure?"));
        QCOMPARE(popup->accessibleName(), QStringLiteral("Are you sure?"));
        QTest::keyClick(cancel, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), confirm);
        QTest::keyClick(confirm, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), cancel);  // never beneath
        // A key sent to the view beneath (as a stale focus would) goes nowhere.
        QTest::keyClick(beneath, Qt::Key_Return);
        QTest::keyClick(beneath, Qt::Key_Space);
        QCOMPARE(beneathClicks.count(), 0);

        QTest::keyClick(cancel, Qt::Key_Escape);
        QTRY_VERIFY(!popup);
        // Closing hands the focus back to the control that had it before. The count of 1 below
        // covers the whole test, so it also confirms that the keys sent during the pop-up were not
        // merely delayed.
        QCOMPARE(QApplication::focusWidget(), beneath);
        QTest::keyClick(beneath, Qt::Key_Return);
        QCOMPARE(beneathClicks.count(), 1);
    }

    void aPopUpWithoutEscapeStaysOnEscape() {
        // The busy overlay: nothing to cancel, and the keys beneath still go nowhere.
        auto* beneath = button("beneath", {20, 20, 100, 30}, window_);
        QSignalSpy beneathClicks(beneath, &QAbstractButton::clicked);
        QTest::keyClick(window_, Qt::Key_Tab);
        // The panel is empty, so the pop-up offers no control of its own to focus.
        auto* busy = new PopView(new QWidget);
        busy->setClosesOnEscape(false);
        busy->setAnimatedEnable(false);
        busy->showPopViewOn(window_);
        // Escape goes to the button beneath, not to the pop-up, and must neither close the pop-up
        // nor click the button.
        QTest::keyClick(beneath, Qt::Key_Escape);
        QTest::keyClick(beneath, Qt::Key_Return);
        QVERIFY(busy->isVisible());
        QCOMPARE(beneathClicks.count(), 0);
        // Escape cannot close this one, so the test removes it itself.
        busy->removeSelf();
    }

  private:
    // Valid only between init() and cleanup(); it is not cleared after the delete, and the next
    // init() replaces it.
    QWidget* window_ = nullptr;
};

QTEST_MAIN(TestVmKeyboardAccess)
#include "TestVmKeyboardAccess.moc"
