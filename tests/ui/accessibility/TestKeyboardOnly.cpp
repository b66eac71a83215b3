// A person without a mouse: from the first launch to a stored node with key presses only
// (against a watchdog simulator), then renaming it, the pop-ups' Escape and Enter, Ctrl+N and
// F5, the arrow keys in the node list, the video panel's controls, the "Install it for me" and
// backup passphrase panels, and the focus ring that only keyboard use shows.
#include <QAccessible>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTcpServer>
#include <QTest>

#include "OnboardingWorld.h"
#include "kit/VmAccessibleAudit.h"
#include "kit/VmAlertView.h"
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
#include "onboarding/VmPlayerView.h"
#include "onboarding/VmSshInstallPopupView.h"
#include "onboarding/VmVideoPlayback.h"
#include "popups/VmInputingErrorView.h"
#include "popups/VmNoticePopView.h"
#include "popups/VmPassphrasePopupView.h"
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

// The accessible names of the panel's Tab stops, in the order Tab visits them.
QStringList tabOrder(QWidget* panel) {
    QStringList names;
    for (QWidget* stop : vm_keyboardStops(panel))
        names.append(stop->accessibleName());
    return names;
}

bool isNear(qint64 value, qint64 expected) {
    return qAbs(value - expected) < 1000;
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
        QCOMPARE(QAccessible::queryAccessibleInterface(QApplication::focusWidget())->role(),
                 QAccessible::ComboBox);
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

    void videoPanelPlaysPausesSeeksAndClosesFromTheKeyboard() {
        auto* guide = new StepProcessView;
        homeContainer()->showView(guide);
        QAbstractButton* tile = guide->firstStepView()->videoView()->coverButton();
        QVERIFY(tabTo([&](QWidget* focused) { return focused == tile; }));
        press(Qt::Key_Return);
        auto* panel = world_.topPanel<PopView>();
        QVERIFY(panel);
        auto* view = qobject_cast<VmPlayerView*>(panel->animatedView());
        QVERIFY(view && view->player());
        VmVideoPlayback* player = view->player();
        QSlider* slider = view->positionSlider();

        // Screen readers hear the video's title, not its running time, as the panel appears.
        QCOMPARE(panel->accessibleName(), QStringLiteral("How to use SSH on Linux?"));
        // The panel opens with the keyboard on the play button; both controls are named.
        QCOMPARE(QApplication::focusWidget(), view->playButton());
        QCOMPARE(tabOrder(panel), (QStringList{view->playButton()->accessibleName(),
                                               QStringLiteral("Playback position")}));
        QCOMPARE(vm_unnamedFocusableControls(panel), QStringList());
        QCOMPARE(QAccessible::queryAccessibleInterface(view->playButton())->role(),
                 QAccessible::Button);
        QCOMPARE(QAccessible::queryAccessibleInterface(slider)->role(), QAccessible::Slider);
        QTRY_VERIFY(shownRing(world_.window()));
        QTRY_VERIFY_WITH_TIMEOUT(player->isPlaying() && player->position() > 0, 30000);
        QCOMPARE(view->playButton()->accessibleName(), QStringLiteral("Pause"));

        // Space and Enter on the button pause and play.
        press(Qt::Key_Space);
        QTRY_VERIFY(!player->isPlaying());
        QCOMPARE(view->playButton()->accessibleName(), QStringLiteral("Play"));
        press(Qt::Key_Return);
        QTRY_VERIFY(player->isPlaying());
        press(Qt::Key_Space);
        QTRY_VERIFY(!player->isPlaying());

        // The slider seeks the video; Space there plays.
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), slider);
        QTRY_VERIFY(shownRing(world_.window()) &&
                    shownRing(world_.window())->geometry().contains(inWindow(slider)));
        QTRY_VERIFY(player->duration() > 0);
        const qint64 duration = player->duration();
        press(Qt::Key_Home);
        QTRY_VERIFY(isNear(player->position(), 0));
        press(Qt::Key_Right);
        QTRY_VERIFY(isNear(player->position(), qMin<qint64>(5000, duration)));
        press(Qt::Key_PageUp);
        QTRY_VERIFY(isNear(player->position(), qMin<qint64>(35000, duration)));
        press(Qt::Key_Left);
        QTRY_VERIFY(isNear(player->position(), qMin<qint64>(35000, duration) - 5000));
        QTRY_COMPARE(slider->value(), int(player->position()));
        QVERIFY(!player->isPlaying());  // seeking leaves it paused
        press(Qt::Key_Space);
        QTRY_VERIFY(player->isPlaying());
        QCOMPARE(QApplication::focusWidget(), slider);

        // Tab stays in the panel; Escape closes it and gives the keyboard back to the tile.
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), view->playButton());
        QPointer<VmPlayerView> alive(view);
        press(Qt::Key_Escape);
        QTRY_VERIFY(!alive);
        QCOMPARE(QApplication::focusWidget(), tile);
    }

    void videoPanelOpenedByAClickPausesOnSpace() {
        auto* guide = new StepProcessView;
        homeContainer()->showView(guide);
        click(guide->firstStepView()->videoView()->coverButton());
        auto* panel = world_.topPanel<PopView>();
        QVERIFY(panel);
        auto* view = qobject_cast<VmPlayerView*>(panel->animatedView());
        QVERIFY(view && view->player());
        QTRY_VERIFY(!shownRing(world_.window()));  // the click ended keyboard use
        QTRY_VERIFY_WITH_TIMEOUT(view->player()->isPlaying(), 30000);
        QCOMPARE(QApplication::focusWidget(), panel);
        press(Qt::Key_Space);
        QTRY_VERIFY(!view->player()->isPlaying());
        press(Qt::Key_Return);
        QTRY_VERIFY(view->player()->isPlaying());
        QVERIFY(!shownRing(world_.window()));
        press(Qt::Key_Escape);
        QTRY_VERIFY(!world_.topPanel<PopView>());
    }

    void installForMePanelNamesItsFieldsEnterInstallsEscapeCancels() {
        // A server that takes the connection and never says a word: the install keeps running.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        auto* guide = new StepProcessView;
        homeContainer()->showView(guide);
        guide->showSecStepView();
        QAbstractButton* opener =
            guide->secondStepView()->findChild<QAbstractButton*>(QStringLiteral("installForMeBtn"));
        QVERIFY(opener);
        QVERIFY(tabTo([&](QWidget* focused) { return focused == opener; }));
        press(Qt::Key_Return);
        auto* panel = world_.topPanel<VmSshInstallPopupView>();
        QVERIFY(panel);
        QCOMPARE(QApplication::focusWidget(), panel->hostField());
        QCOMPARE(tabOrder(panel),
                 (QStringList{"Close", "Host or IP", "Port", "User", "Log in with: Password",
                              "Password", "Cancel", "Install"}));
        QCOMPARE(vm_unnamedFocusableControls(panel), QStringList());

        type(QStringLiteral("127.0.0.1"));
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), panel->portField());
        press(Qt::Key_A, Qt::ControlModifier);
        type(QString::number(silent.serverPort()));
        QSignalSpy announced(VmAnnouncements::shared(), &VmAnnouncements::announced);
        press(Qt::Key_Return);
        QVERIFY(panel->running());
        QCOMPARE(announced.size(), 1);
        QCOMPARE(announced[0][1].toString(), panel->stageLabel()->text());

        // Escape while it runs is Cancel: the install stops and the panel stays.
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 10000);
        QVERIFY(panel->isAncestorOf(QApplication::focusWidget()));  // not lost with the fields
        press(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->running(), 20000);
        QCOMPARE(world_.topPanel<VmSshInstallPopupView>(), panel);
        QVERIFY(panel->messageLabel()->isVisible());
        QCOMPARE(announced.last()[1].toString(), panel->messageLabel()->text());

        // Escape once it has ended closes the panel, and the keyboard goes back to the button.
        QVERIFY(panel->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == panel);
        press(Qt::Key_Escape);
        QTRY_VERIFY(!world_.topPanel<VmSshInstallPopupView>());
        QCOMPARE(QApplication::focusWidget(), opener);
    }

    void passphrasePanelNamesItsFieldsEnterConfirmsEscapeCancels() {
        auto* panel = new VmPassphrasePopupView(VmPassphrasePopupView::Purpose::Export);
        QStringList confirmed;
        panel->confirmBlock = [&](const QString& passphrase, VmPassphrasePopupView*) {
            confirmed.append(passphrase);
        };
        QVERIFY(tabToNamed(QStringLiteral("Start to create your node")));
        QWidget* before = QApplication::focusWidget();
        panel->showPopViewOn(world_.content());
        QCOMPARE(tabOrder(panel), (QStringList{"Close", "Passphrase for the backup",
                                               "Passphrase again", "Cancel", "Confirm"}));
        QCOMPARE(vm_unnamedFocusableControls(panel), QStringList());
        QVERIFY(panel->passphraseView()->isAncestorOf(QApplication::focusWidget()));

        // Enter in either field is Confirm, with its checks.
        type(QStringLiteral("too short"));
        press(Qt::Key_Return);
        QCOMPARE(panel->passphraseView()->errorLabel()->info(),
                 QStringLiteral("The passphrase needs at least 10 characters."));
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("long enough words"));
        press(Qt::Key_Tab);
        QVERIFY(panel->repeatView()->isAncestorOf(QApplication::focusWidget()));
        type(QStringLiteral("long enough words"));
        press(Qt::Key_Return);
        QCOMPARE(confirmed, QStringList{QStringLiteral("long enough words")});

        // Escape is Cancel: the panel goes and the keyboard is where it was.
        QPointer<VmPassphrasePopupView> alive(panel);
        press(Qt::Key_Escape);
        QTRY_VERIFY(!alive || alive->removeLock() == 0);
        QCOMPARE(QApplication::focusWidget(), before);
        QCOMPARE(confirmed.size(), 1);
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
