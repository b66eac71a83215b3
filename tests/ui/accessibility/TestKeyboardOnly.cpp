// A person without a mouse: from the first launch to a stored node with key presses only
// (against a watchdog simulator), then renaming it, the pop-ups' Escape and Enter, Ctrl+N and
// F5, the arrow keys in the node list, and the focus ring that only keyboard use shows.
#include <QAccessible>
#include <QLineEdit>
#include <QTest>

#include "OnboardingWorld.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmKeyboardAccess.h"
#include "kit/VmNotifications.h"
#include "kit/VmTextField.h"
#include "menu/VmMenuView.h"
#include "menu/VmTableView.h"
#include "node/VmNodeManagerView.h"
#include "node/VmNodeMixView.h"
#include "onboarding/AddedSucceedView.h"
#include "onboarding/BeginningView.h"
#include "onboarding/FirstStepView.h"
#include "onboarding/SecStepView.h"
#include "onboarding/StepProcessView.h"
#include "onboarding/ThirdStepView.h"
#include "onboarding/VmPasteField.h"
#include "popups/VmNoticePopView.h"
#include "popups/VmRenamePopupView.h"
#include "popups/VmShareView.h"
#include "popups/VmToggleBtnView.h"

using namespace onboardingTest;

namespace {

// Where a real key press goes: the focus widget, else the active window.
QWidget* keyTarget() {
    if (QWidget* focused = QApplication::focusWidget()) return focused;
    return QApplication::activeWindow();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = keyTarget();
    QVERIFY(target);
    QTest::keyClick(target, key, modifiers);
}

void type(const QString& text) {
    QWidget* target = keyTarget();
    QVERIFY(target);
    QTest::keyClicks(target, text);
}

// Presses Tab until the focus is on a widget that passes the test; false after 40 presses.
template <typename Test>
bool tabTo(Test test) {
    for (int presses = 0; presses < 40; ++presses) {
        QWidget* focused = QApplication::focusWidget();
        if (focused && test(focused)) return true;
        QTest::keyClick(keyTarget(), Qt::Key_Tab);
    }
    return false;
}

bool tabToNamed(const QString& name) {
    return tabTo([&](QWidget* focused) { return focused->accessibleName() == name; });
}

// The ring the kit draws around the keyboard focus, null when none is shown.
QWidget* shownRing(QWidget* window) {
    auto* ring = window->findChild<QWidget*>(QStringLiteral("vmFocusRing"));
    return ring && ring->isVisible() ? ring : nullptr;
}

QRect inWindow(QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

}  // namespace

class TestKeyboardOnly : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        qputenv("VELMORA_TEST_CALL_TIMEOUT_MS", "10000");
        world_.start();
        world_.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(world_.window()));
    }
    void cleanup() { world_.reset(); }

    void addsANodeRenamesItAndClosesPanelsWithKeysOnly() {
        auto sim = startSimulator();
        QVERIFY(sim);
        QVERIFY(world_.screen<BeginningView>());
        QWidget* window = world_.window();

        // Start screen: Tab reaches the start card, the ring shows around it, Enter starts.
        QVERIFY(tabToNamed(QStringLiteral("Start to create your node")));
        QWidget* start = QApplication::focusWidget();
        QTRY_VERIFY(shownRing(window));
        QVERIFY(shownRing(window)->geometry().contains(inWindow(start)));
        press(Qt::Key_Return);
        QTRY_VERIFY(world_.screen<StepProcessView>());

        // Step 1 and step 2: Space and Enter on "→".
        auto* guide = world_.screen<StepProcessView>();
        QVERIFY(
            tabTo([&](QWidget* focused) { return focused == guide->firstStepView()->nextBtn(); }));
        press(Qt::Key_Space);
        QTRY_VERIFY(guide->secondStepView()->isVisible());
        QVERIFY(
            tabTo([&](QWidget* focused) { return focused == guide->secondStepView()->nextBtn(); }));
        press(Qt::Key_Return);
        QTRY_VERIFY(guide->thirdStepView()->isVisible());

        // Step 3: type the server key into the field; Enter there is "Done".
        ThirdStepView* third = guide->thirdStepView();
        QVERIFY(tabTo([&](QWidget* focused) { return focused == third->cmdLabel(); }));
        type(qs(sim->ServerKeyText()));
        press(Qt::Key_Return);
        QCOMPARE(third->cmdLabel()->text(), qs(sim->ServerKeyText()));  // no line break added
        QTRY_VERIFY_WITH_TIMEOUT(world_.screen<AddedSucceedView>(), 30000);
        QTRY_VERIFY(!world_.hudShown());

        // Outcome: "Private" from the selector's list, a name, and Enter in the name field.
        auto* outcome = world_.screen<AddedSucceedView>();
        QVERIFY(
            tabTo([&](QWidget* focused) { return focused == outcome->toggle()->coverButton(); }));
        QCOMPARE(QApplication::focusWidget()->accessibleName(),
                 QStringLiteral("Permission: Public"));
        press(Qt::Key_Space);
        QTRY_VERIFY(world_.topPanel<VmFlipPopView>());
        QVERIFY(tabToNamed(QStringLiteral("Private")));
        press(Qt::Key_Return);
        QCOMPARE(outcome->toggle()->selectedString(), QStringLiteral("Private"));
        QTRY_VERIFY(!world_.topPanel<VmFlipPopView>());
        QVERIFY(tabTo([&](QWidget* focused) { return focused == outcome->nameInputingField(); }));
        type(QStringLiteral("Keyboard node"));
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(world_.screen<VmNodeManagerView>(), 30000);
        QTRY_VERIFY(!world_.hudShown());
        std::optional<vmBridge::NodeModel> stored = vmBridge::GetSelectedNode();
        QVERIFY(stored);
        QCOMPARE(qs(stored->NodeName), QStringLiteral("Keyboard node"));
        QVERIFY(!stored->Public);

        // Rename: the panel opens with the keyboard in its field; Enter confirms.
        QVERIFY(tabToNamed(QStringLiteral("Rename node")));
        press(Qt::Key_Return);
        auto* rename = world_.topPanel<VmRenamePopupView>();
        QVERIFY(rename);
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("Renamed by keys"));
        press(Qt::Key_Return);
        QTRY_VERIFY(!world_.topPanel<VmRenamePopupView>());
        QCOMPARE(qs(vmBridge::GetSelectedNode()->NodeName), QStringLiteral("Renamed by keys"));
        QVERIFY(world_.tips().contains(QStringLiteral("Rename successfully")));

        // Remove: the notice opens on its first control; Escape closes it as Cancel does, and
        // the keyboard goes back to the button that opened it.
        QVERIFY(tabToNamed(QStringLiteral("Remove node")));
        QWidget* removeButton = QApplication::focusWidget();
        press(Qt::Key_Return);
        auto* notice = world_.topPanel<VmNoticePopView>();
        QVERIFY(notice);
        QVERIFY(notice->isAncestorOf(QApplication::focusWidget()));
        // Tab stays inside the panel while it is shown.
        for (int presses = 0; presses < 4; ++presses) {
            press(Qt::Key_Tab);
            QVERIFY(notice->isAncestorOf(QApplication::focusWidget()));
        }
        press(Qt::Key_Escape);
        QTRY_VERIFY(!world_.topPanel<VmNoticePopView>());
        QCOMPARE(vmBridge::GetNodeList().size(), size_t(1));
        QCOMPARE(QApplication::focusWidget(), removeButton);

        // Share: Escape closes it too.
        auto* screen = world_.screen<VmNodeManagerView>();
        QVERIFY(tabTo([&](QWidget* focused) { return focused == screen->shareBtn(); }));
        press(Qt::Key_Return);
        QVERIFY(world_.topPanel<VmShareView>());
        press(Qt::Key_Escape);
        QTRY_VERIFY(!world_.topPanel<VmShareView>());

        // F5 refreshes the node: the status row's button turns busy.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->mixStatusView()->actBtn()->isBusy(), 30000);
        press(Qt::Key_F5);
        QVERIFY(screen->mixStatusView()->actBtn()->isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!screen->mixStatusView()->actBtn()->isBusy(), 30000);

        // Ctrl+N is "Add new provider nodes".
        press(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(world_.screen<BeginningView>());
        QTRY_VERIFY(!world_.hudShown());
    }

    void arrowKeysSelectTheNodeAboveOrBelow() {
        auto one = startSimulator();
        auto two = startSimulator();
        QVERIFY(one && two);
        const vmBridge::NodeModel first = addNode(*one, "Arrow one");
        const vmBridge::NodeModel second = addNode(*two, "Arrow two");
        QCOMPARE(vmBridge::GetSelectedNode()->ManagerKey, second.ManagerKey);
        auto* menu = world_.window()->findChild<VmMenuView*>();
        QVERIFY(menu);
        VmTableView* list = menu->tableView();
        QVERIFY(tabTo([&](QWidget* focused) { return focused == list; }));
        // The menu may reload its list a moment later; the keyboard stays on the selected node.
        QTRY_COMPARE(list->numberOfRows(), 2);
        // The list is ordered by server key, and each simulator's address is random.
        const int secondRow = menu->nodeData()[0].ManagerKey == second.ManagerKey ? 0 : 1;
        const int firstRow = 1 - secondRow;
        const Qt::Key towardFirst = firstRow < secondRow ? Qt::Key_Up : Qt::Key_Down;
        const Qt::Key towardSecond = firstRow < secondRow ? Qt::Key_Down : Qt::Key_Up;
        QTRY_COMPARE(list->keyboardRow(), secondRow);
        QCOMPARE(list->accessibleName(), QStringLiteral("Provider node list"));

        press(towardFirst);
        QCOMPARE(vmBridge::GetSelectedNode()->ManagerKey, first.ManagerKey);
        QTRY_VERIFY(world_.screen<VmNodeManagerView>());
        QCOMPARE(list->keyboardRow(), firstRow);
        QCOMPARE(QApplication::focusWidget(), list);  // the list keeps the keyboard
        press(towardFirst);                           // nothing beyond the last row that way
        QCOMPARE(vmBridge::GetSelectedNode()->ManagerKey, first.ManagerKey);
        press(towardSecond);
        QCOMPARE(vmBridge::GetSelectedNode()->ManagerKey, second.ManagerKey);

        // Screen readers hear each row's name and whether it is the selected one.
        QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list);
        QVERIFY(rows);
        QCOMPARE(rows->role(), QAccessible::List);
        QStringList names;
        QStringList selected;
        for (int i = 0; i < rows->childCount(); ++i) {
            QAccessibleInterface* row = rows->child(i);
            if (row->state().invisible) continue;
            QCOMPARE(row->role(), QAccessible::ListItem);
            names.append(row->text(QAccessible::Name));
            if (row->state().selected) selected.append(row->text(QAccessible::Name));
        }
        QStringList inListOrder{QStringLiteral("Arrow one"), QStringLiteral("Arrow two")};
        if (secondRow == 0) inListOrder.swapItemsAt(0, 1);
        QCOMPARE(names, inListOrder);
        QCOMPARE(selected, QStringList{QStringLiteral("Arrow two")});
    }

    void mouseUseShowsNoRing() {
        QWidget* window = world_.window();
        QVERIFY(tabToNamed(QStringLiteral("Start to create your node")));
        QTRY_VERIFY(shownRing(window));
        // A click anywhere ends keyboard use; a clicked field takes focus without a ring.
        auto* begin = world_.screen<BeginningView>();
        QTest::mouseClick(begin, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!shownRing(window));
        QVERIFY(!isKeyboardNavigating());
        click(begin->findChild<QAbstractButton*>(QStringLiteral("startButton")));
        QTRY_VERIFY(world_.screen<StepProcessView>());
        QTest::qWait(50);
        QVERIFY(!shownRing(window));
    }

  private:
    vmBridge::NodeModel addNode(watchdogSim::WatchdogSimulator& sim, const char* name) {
        const vmBridge::GetNodeInfo got = vmBridge::GetVmServerConnectKey(sim.ServerKeyText());
        vmBridge::NodeModel node;
        node.ManagerKey = sim.ServerKeyText();
        node.NodeKey = got.NodeKey;
        node.NodeIp = got.NodeIp;
        node.NodeName = name;
        const vmBridge::AddServerErrorInfo added = vmBridge::AddServer(node);
        if (!got.ErrInfo.empty() || !added.ErrContent.empty())
            qWarning("adding a node failed: %s %s", got.ErrInfo.c_str(), added.ErrContent.c_str());
        emit VmNotifications::shared()->UpdateNodeTables();
        return *vmBridge::GetSelectedNode();
    }

    World world_;
};

QTEST_MAIN(TestKeyboardOnly)
#include "TestKeyboardOnly.moc"
