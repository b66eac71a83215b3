// The node screen end to end: the real window, the core through the bridge and a watchdog
// simulator for every node.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <cmath>

#include "kit/VmAlertView.h"
#include "kit/VmButtons.h"
#include "kit/VmColor.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmDocumentLabel.h"
#include "kit/VmElidedLabel.h"
#include "kit/VmImage.h"
#include "kit/VmPasteView.h"
#include "kit/VmRoundedView.h"
#include "kit/VmStrings.h"
#include "menu/VmAddServerBtn.h"
#include "node/VmNodeMixView.h"
#include "onboarding/BeginningView.h"
#include "popups/VmInputingErrorView.h"
#include "popups/VmMessagePanels.h"
#include "popups/VmNoticePopView.h"
#include "popups/VmRenamePopupView.h"
#include "popups/VmShareView.h"
#include "ui/node/NodeUiWorld.h"

using nodeUi::qs;

namespace {

// The fixed beginning of the warning. The row adds the reason for the failure in parentheses
// behind it, and since that reason varies, the tests check the start and the end of the text
// rather than the whole.
const QString kWarning = QStringLiteral(
    "We cannot connect to this server. Please check if your server is running normally.");

// Counts exact matches of the API name in the simulator's request log; a comparison adds 1 when
// true and 0 when false. The log keeps growing until ClearRequests(), so a test that wants the
// count for one step has to clear it before that step.
int requestsNamed(const watchdogSim::WatchdogSimulator& sim, const std::string& api) {
    int count = 0;
    for (const watchdogSim::ReceivedRequest& request : sim.Requests())
        count += request.ApiName == api;
    return count;
}

// Reads the key from the label itself and not from the node model, so a model that changed without
// the screen following is noticed.
QString keyShown(VmNodeManagerView* screen) {
    return screen->vmKeyInfoView()->contentLabel()->plainText();
}

// A row is 33 high while its warning is closed. An open warning adds its measured text height,
// rounded up to whole pixels: a text 13.4 high gives 33 + 14 = 47.
int expectedRowHeight(const QString& warningText) {
    return 33 + static_cast<int>(std::ceil(getHeightWithStr(warningText, 399, 10)));
}

}  // namespace

// Drives the node screen with real mouse clicks and checks the outcome on several sides: what the
// widgets show, what the bridge stores and what the simulator received. A test starts its
// simulator, adds a node for it through the shared world, opens the screen and then clicks.
// Simulator faults are switched on after the screen has opened, except where the opening refresh
// itself is meant to fail. Server calls run while the event loop turns, so their results are
// awaited, while overlays and busy buttons are checked directly after the click.
class TestVmNodeManagerView : public QObject {
    Q_OBJECT
  private slots:
    // Runs once before the first test. The time-out is put into the environment before the world
    // starts, so it is in place before the first watchdog call.
    void initTestCase() {
        // Watchdog calls give up after 10 s instead of 30: a silent server is
        // met twice below, and the slowest answer the tests hold back takes 5 s.
        qputenv("VELMORA_TEST_CALL_TIMEOUT_MS", "10000");
        world.start();
    }
    // Runs after each test and each data row, also when a check failed halfway. Without it nodes
    // would pile up in the shared world, and tests that expect a list of one node or an empty one
    // would fail.
    void cleanup() { world.reset(); }

    void opensWithOneRefreshAndTheNodesTexts() {
        auto sim = nodeUi::startSimulator();
        // A failed QVERIFY leaves the test function at once, so the dereferences of the simulator
        // below are not reached with a null pointer.
        QVERIFY(sim);
        const vmBridge::NodeModel node = world.addNode(*sim, "Tokyo");
        // Drops whatever adding the node has sent, so that the count below covers the opening of
        // the screen alone.
        sim->ClearRequests();
        homeContainer()->showView(new VmNodeManagerView);
        VmNodeManagerView* screen = world.nodeScreen();
        QVERIFY(screen);
        VmDefaultButton* refresh = screen->mixStatusView()->actBtn();
        // Has to be checked before the event loop runs again: showing the screen starts the
        // refresh by itself, and the button stays busy just until the answer is applied.
        QVERIFY(refresh->isBusy());
        QVERIFY(nodeUi::World::waitForRefresh(screen));
        // Exactly one: a screen that refreshed both when it was built and when it was shown would
        // give 2 here.
        QCOMPARE(requestsNamed(*sim, "RefreshVpnServer"), 1);
        QCOMPARE(refresh->tmpAttriTitle().text, QString("Refresh"));

        QCOMPARE(screen->nodeNameLabel()->text(), QString("Tokyo"));
        // The address and the creation time are taken from the node that addNode returned, so the
        // check holds for whatever address the simulator was given.
        QCOMPARE(screen->ipLabel()->text(), "IP: " + qs(node.NodeIp));
        QCOMPARE(screen->creatLabel()->text(), "Created at " + qs(node.CreateTime));
        // The rest of the text is the moment of the refresh, which the test cannot know in
        // advance.
        QVERIFY(screen->updateLabel()->text().startsWith("Last refreshed at "));
        QCOMPARE(screen->infoTitleLabel()->text(), QString("Imformation"));
        // The expected key comes from the simulator, so the comparison covers the way from the
        // server through the core to the label.
        QCOMPARE(keyShown(screen), qs(sim->ConnectKey()));
        QCOMPARE(screen->mixStatusView()->titleLabel()->text(), QString("Active"));
        QCOMPARE(screen->mixStatusView()->statusColor(), colorWithHexColorString("24C875"));
        QVERIFY(!screen->mixStatusView()->alertView()->isVisible());
        QCOMPARE(screen->mixKeyView()->titleLabel()->text(), QString("Velmora key"));
        QCOMPARE(screen->mixPermissionView()->titleLabel()->text(), QString("Permission: Private"));
        QCOMPARE(screen->mixPermissionView()->actBtn()->attributedTitle().text,
                 QString("Change to Public"));
        for (VmNodeMixView* row :
             {screen->mixStatusView(), screen->mixKeyView(), screen->mixPermissionView()}) {
            // 33 is the height of a row with its warning closed, so none of the three rows may
            // have opened one.
            QCOMPARE(row->height(), 33);
        }
        // Sizes of the card's parts.
        QCOMPARE(screen->bgView()->geometry().topLeft(), QPoint(40, 40));
        QCOMPARE(screen->bgView()->width(), 460);
        // Both buttons are placed from the right edge of the 460 wide card. The remove button
        // starts at 460 - 20 - 24 = 416, and the rename button one gap of 20 and one width of 24
        // further left, at 372.
        QCOMPARE(screen->removeBtn()->geometry(), QRect(460 - 20 - 24, 13, 24, 24));
        QCOMPARE(screen->renameBtn()->geometry(), QRect(460 - 20 - 24 - 20 - 24, 13, 24, 24));
        QCOMPARE(screen->infoBg()->height(), 102);
        // QRect::bottom() is the last pixel inside the rectangle, so + 1 gives the first one below
        // it and 15 is the real gap. The width of 430 leaves 15 on both sides of the card.
        QCOMPARE(screen->vmKeyInfoView()->geometry(),
                 QRect(15, screen->mixPermissionView()->geometry().bottom() + 1 + 15, 430, 30));
        QCOMPARE(screen->shareBtn()->size(), QSize(205, 38));
        // The card's height is not a constant of its own: it ends 20 below the share button and so
        // follows the rows when a warning opens.
        QCOMPARE(screen->bgView()->height(), screen->shareBtn()->geometry().bottom() + 1 + 20);
    }

    // Takes one row through the whole cycle: active, warning open after a failed refresh, then
    // active and closed again. The node is public so that a permission falling back to private
    // would be noticed.
    void refreshOfAStoppedServerShowsTheWarning() {
        auto sim = nodeUi::startSimulator();
        QVERIFY(sim);
        world.addNode(*sim, "Public one", true);
        VmNodeManagerView* screen = world.openNodeScreen();
        QVERIFY(screen);
        QCOMPARE(screen->mixPermissionView()->titleLabel()->text(), QString("Permission: Public"));
        // Kept from the successful refresh at opening, to prove later that a failed one leaves the
        // time alone.
        const QString before = screen->updateLabel()->text();

        // Stopped after the screen has opened, so the first refresh succeeded and the node has a
        // known state to keep.
        sim->Stop();
        QTest::mouseClick(screen->mixStatusView()->actBtn(), Qt::LeftButton);
        QVERIFY(screen->mixStatusView()->actBtn()->isBusy());
        QVERIFY(nodeUi::World::waitForRefresh(screen));

        VmNodeMixView* row = screen->mixStatusView();
        QCOMPARE(row->titleLabel()->text(), QString("Inactive"));
        QCOMPARE(row->statusColor(), colorWithHexColorString("FF3366"));
        QVERIFY(row->alertView()->isVisible());
        const QString text = row->alertView()->info();
        // The two extra characters are the parentheses. A text of exactly that length would be a
        // warning with an empty reason, hence the strict comparison.
        QVERIFY2(text.startsWith(kWarning + "(") && text.endsWith(")") &&
                     text.size() > kWarning.size() + 2,
                 qPrintable(text));
        QCOMPARE(row->height(), expectedRowHeight(text));
        // A network failure is no definite outcome: the time stays, and a server that did
        // not answer keeps the permission it is known to have.
        QCOMPARE(screen->updateLabel()->text(), before);
        QCOMPARE(screen->mixPermissionView()->titleLabel()->text(), QString("Permission: Public"));

        // The server comes back: the row closes again.
        QVERIFY(!sim->Start(sim->ServerKeyText().substr(11, sim->ServerKeyText().find('&') - 11),
                            9080));
        // The simulator is started again with the address cut out of its own key text and the same
        // port, so the stored node reaches it without being changed.
        QTest::mouseClick(row->actBtn(), Qt::LeftButton);
        QVERIFY(nodeUi::World::waitForRefresh(screen));
        QCOMPARE(row->titleLabel()->text(), QString("Active"));
        QVERIFY(!row->alertView()->isVisible());
        // Hiding the warning is not enough: the row must also give back the height it had gained.
        QCOMPARE(row->height(), 33);
    }

    // A node stored as inactive opens with a shorter status row until the refresh answers.
    void inactiveNodeOpensWithTheShortStatusRow() {
        auto sim = nodeUi::startSimulator();
        QVERIFY(sim);
        world.addNode(*sim, "Was down");
        sim->SetErrorText("watchdog is restarting");
        // Set before the screen opens, unlike in the other tests, because here the opening refresh
        // is the one that has to fail.
        sim->SetMisbehaviour(watchdogSim::Misbehaviour::ErrorAnswer);
        world.openNodeScreen();  // the failed refresh stores the node as inactive
        // Makes sure the precondition was reached; with an active node the checks on the second
        // screen would say nothing.
        QVERIFY(!vmBridge::GetSelectedNode()->Active);

        sim->SetMisbehaviour(watchdogSim::Misbehaviour::None);
        // Shows a new screen directly and does not wait, since the state under test lasts just
        // until the refresh answers. The fault was switched off before this, so that the answer
        // will be a good one.
        homeContainer()->showView(new VmNodeManagerView);
        VmNodeManagerView* screen = world.nodeScreen();
        VmNodeMixView* row = screen->mixStatusView();
        QCOMPARE(row->titleLabel()->text(), QString("Inactive"));
        QCOMPARE(row->statusColor(), colorWithHexColorString("FF3366"));
        // 28 before the answer, 5 less than the usual 33. The height is restored by the successful
        // refresh below, not by the stored state.
        QCOMPARE(row->height(), 28);
        QVERIFY(nodeUi::World::waitForRefresh(screen));
        QCOMPARE(row->titleLabel()->text(), QString("Active"));
        QCOMPARE(row->height(), 33);
    }

    void resetKeyAsksThenShowsTheNewKey() {
        auto sim = nodeUi::startSimulator();
        QVERIFY(sim);
        world.addNode(*sim, "Reset me");
        VmNodeManagerView* screen = world.openNodeScreen();
        // Both keys are compared as shown text, so the old one has to be read before the click.
        const QString oldKey = keyShown(screen);
        // Removes the refresh of the opening from the log; otherwise the count at the end would be
        // 2.
        sim->ClearRequests();

        QTest::mouseClick(screen->mixKeyView()->actBtn(), Qt::LeftButton);
        auto* notice = world.topPanel<VmNoticePopView>();
        QVERIFY(notice);
        QCOMPARE(notice->titleLabel()->text(), QString("Notice"));
        QCOMPARE(notice->contentLabel()->text(),
                 QString("Are you sure to reset the key? It means people who are using your "
                         "server cannot use it anymore."));
        QTest::mouseClick(notice->confirmBtn(), Qt::LeftButton);
        // The overlay is expected as soon as the click returns, before any answer can have been
        // handled.
        QVERIFY(world.hudShown());
        // QTRY macros keep the event loop running while they wait, which is what lets the answer
        // reach the screen. The wait ends at the first change, so 20 s is a limit and not a delay.
        QTRY_VERIFY_WITH_TIMEOUT(keyShown(screen) != oldKey, 20000);
        // Checked without waiting: by the time the new key is visible, the overlay has to be gone
        // already.
        QVERIFY(!world.hudShown());
        QCOMPARE(keyShown(screen), qs(sim->ConnectKey()));
        // The screen's own node must carry the new key as well, not just the label.
        QCOMPARE(screen->node()->NodeKey, sim->ConnectKey());
        QVERIFY(world.tips().contains("Reset successfully"));
        QVERIFY(!screen->mixKeyView()->alertView()->isVisible());
        // A refresh follows the new key.
        QVERIFY(nodeUi::World::waitForRefresh(screen));
        QCOMPARE(requestsNamed(*sim, "RefreshVpnServer"), 1);
    }

    void resetRefusedByTheServerOpensTheKeyRowWarning() {
        auto sim = nodeUi::startSimulator();
        QVERIFY(sim);
        world.addNode(*sim, "Refusing");
        VmNodeManagerView* screen = world.openNodeScreen();
        const QString oldKey = keyShown(screen);
        sim->SetErrorText("disk full on server");
        // Switched on after opening, so the status row stays active and the warning can come from
        // the reset alone.
        sim->SetMisbehaviour(watchdogSim::Misbehaviour::ErrorAnswer);

        QTest::mouseClick(screen->mixKeyView()->actBtn(), Qt::LeftButton);
        QTest::mouseClick(world.topPanel<VmNoticePopView>()->confirmBtn(), Qt::LeftButton);
        VmNodeMixView* row = screen->mixKeyView();
        QTRY_VERIFY_WITH_TIMEOUT(row->alertView()->isVisible(), 20000);
        const QString text = row->alertView()->info();
        // The reason in parentheses has to contain the server's own message, which shows that it
        // is passed on and not replaced by a general text.
        QVERIFY2(text.startsWith(kWarning + "(") && text.contains("disk full on server") &&
                     text.endsWith(")"),
                 qPrintable(text));
        QCOMPARE(row->height(), expectedRowHeight(text));
        // A refused reset changes nothing on the server, so the key people already use must stay
        // on the screen.
        QCOMPARE(keyShown(screen), oldKey);
        QVERIFY(!world.tips().contains("Reset successfully"));
        // The key row grew, and everything below it moved down with it.
        QCOMPARE(screen->mixPermissionView()->y(), row->geometry().bottom() + 1 + 10);
    }

    // The two directions differ: going public asks about publishing the key, going private about
    // losing it. Both run on the same row, so the second half also proves that the first left it
    // usable.
    void changePermissionBothWays() {
        auto sim = nodeUi::startSimulator();
        QVERIFY(sim);
        world.addNode(*sim, "Switch");
        VmNodeManagerView* screen = world.openNodeScreen();
        VmNodeMixView* row = screen->mixPermissionView();

        QTest::mouseClick(row->actBtn(), Qt::LeftButton);
        auto* notice = world.topPanel<VmNoticePopView>();
        QVERIFY(notice);
        QCOMPARE(notice->contentLabel()->text(),
                 QString("Are you sure to change it to public key? The key will be shown on our "
                         "website."));
        QTest::mouseClick(notice->confirmBtn(), Qt::LeftButton);
        QVERIFY(world.hudShown());
        // The flag turns after the server's answer, not on the click, which is why it is awaited.
        // The simulator's own state is checked next, so a row that switched by itself would not
        // pass.
        QTRY_VERIFY_WITH_TIMEOUT(row->statusPublic(), 20000);
        QVERIFY(sim->IsPublic());
        QCOMPARE(row->titleLabel()->text(), QString("Permission: Public"));
        QCOMPARE(row->actBtn()->attributedTitle().text, QString("Change to Private"));
        QVERIFY(world.tips().contains("Changed to public key"));
        // Changing the permission starts a refresh. Waiting for it here keeps it from overlapping
        // with the second change and makes the key read below the settled one.
        QVERIFY(nodeUi::World::waitForRefresh(screen));

        const QString publicKey = keyShown(screen);
        QTest::mouseClick(row->actBtn(), Qt::LeftButton);
        notice = world.topPanel<VmNoticePopView>();
        QVERIFY(notice);
        QCOMPARE(notice->contentLabel()->text(),
                 QString("Are you sure to change it to private key? The key will be reset "
                         "automatically."));
        QTest::mouseClick(notice->confirmBtn(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!row->statusPublic(), 20000);
        QVERIFY(!sim->IsPublic());
        QCOMPARE(row->titleLabel()->text(), QString("Permission: Private"));
        QCOMPARE(row->actBtn()->attributedTitle().text, QString("Change to Public"));
        // The toast of the first change may still be on the screen, so the list is searched and
        // not compared as a whole.
        QVERIFY(world.tips().contains("Changed to private key"));
        // Going private retires the listed key; the new one is shown.
        QCOMPARE(keyShown(screen), qs(sim->ConnectKey()));
        QVERIFY(keyShown(screen) != publicKey);
    }

    void shareCopiesTheFourPieces() {
        auto sim = nodeUi::startSimulator();
        QVERIFY(sim);
        world.addNode(*sim, "Shared");
        VmNodeManagerView* screen = world.openNodeScreen();
        QTest::mouseClick(screen->shareBtn(), Qt::LeftButton);
        auto* share = world.topPanel<VmShareView>();
        QVERIFY(share);
        // Checked before copying, to tell a panel opened with a wrong key from a fault in building
        // the copied text.
        QCOMPARE(share->key(), qs(sim->ConnectKey()));
        QTest::mouseClick(share->copyBtn(), Qt::LeftButton);
        // The four pieces are the label, the key, the invitation and the download address. The
        // text is spelled out because it is compared character by character, line breaks and the
        // curly apostrophe included.
        const QString expected =
            "Velmora Key: " + qs(sim->ConnectKey()) +
            "\nHey, I created a VPN server. Yep. That\u2019s right. With my Velmora Key, you can "
            "unblock firewalls/filters, and watch your favorite shows, movies, videos, and more. "
            "Now, click this link below to connect my server.\n" +
            qs(vmBridge::GetDownloadUrl());
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    }

    void renameUpdatesTheScreenAndTheMenu() {
        auto sim = nodeUi::startSimulator();
        auto other = nodeUi::startSimulator();
        QVERIFY(sim && other);
        world.addNode(*other, "Taken");
        // Added last on purpose: the screen opens with the node added most recently, and this is
        // the one to rename.
        world.addNode(*sim, "Before");
        VmNodeManagerView* screen = world.openNodeScreen();

        QTest::mouseClick(screen->renameBtn(), Qt::LeftButton);
        auto* rename = world.topPanel<VmRenamePopupView>();
        QVERIFY(rename);
        // The field has to start with the current name, so that a small correction does not mean
        // typing it all again.
        QCOMPARE(rename->renameView()->fieldContent(), QString("Before"));
        // A taken name: the core's message under the field, the panel stays.
        rename->renameView()->setFieldContent("Taken");
        QTest::mouseClick(rename->confirmBtn(), Qt::LeftButton);
        // No waiting here or after the second click: a rename is settled within the click, with
        // its error or its success shown when mouseClick returns.
        QVERIFY(rename->renameView()->errorLabel()->isVisible());
        QCOMPARE(rename->renameView()->errorLabel()->info(), QString("This name already existed."));
        // Compares the pointers, so a panel that closed and was opened anew would fail too.
        QCOMPARE(world.topPanel<VmRenamePopupView>(), rename);
        QCOMPARE(screen->nodeNameLabel()->text(), QString("Before"));

        rename->renameView()->setFieldContent("After");
        QTest::mouseClick(rename->confirmBtn(), Qt::LeftButton);
        QVERIFY(world.tips().contains("Rename successfully"));
        QCOMPARE(screen->nodeNameLabel()->text(), QString("After"));
        QCOMPARE(screen->node()->NodeName, std::string("After"));
        // The menu keeps its own list of nodes, so it is checked apart from the screen. Looking
        // for the new name and for the absence of the old one also rules out a second entry for
        // the same node.
        QStringList listed;
        for (const vmBridge::NodeModel& node : world.menu()->nodeData())
            listed << qs(node.NodeName);
        QVERIFY2(listed.contains("After") && !listed.contains("Before"),
                 qPrintable(listed.join(",")));
    }

    void removingOneOfTwoShowsTheNextNode() {
        auto first = nodeUi::startSimulator();
        auto second = nodeUi::startSimulator();
        QVERIFY(first && second);
        // The copy is kept for its manager key, which later identifies the node the screen has
        // moved to.
        const vmBridge::NodeModel kept = world.addNode(*first, "Kept");
        // The node added last is the one shown, so this is the one the remove button acts on.
        world.addNode(*second, "Removed");
        VmNodeManagerView* screen = world.openNodeScreen();
        QCOMPARE(screen->nodeNameLabel()->text(), QString("Removed"));

        QTest::mouseClick(screen->removeBtn(), Qt::LeftButton);
        auto* notice = world.topPanel<VmNoticePopView>();
        QVERIFY(notice);
        QCOMPARE(notice->contentLabel()->text(),
                 QString("Are you sure to remove the node? It means you cannot manage your "
                         "server anymore."));
        QTest::mouseClick(notice->confirmBtn(), Qt::LeftButton);
        QVERIFY(world.hudShown());
        // The name changes after the uninstall has been answered, so this wait covers the server
        // call and the switch to the remaining node.
        QTRY_COMPARE_WITH_TIMEOUT(screen->nodeNameLabel()->text(), QString("Kept"), 20000);
        // Asked of the second simulator: the request must have gone to the server of the removed
        // node.
        QVERIFY(second->UninstallRequested());
        QVERIFY(world.tips().contains("Remove successfully"));
        // The same screen object is filled with the next node and not replaced, so the pointer
        // taken at the start stays valid for the checks below.
        QCOMPARE(world.nodeScreen(), screen);
        QCOMPARE(screen->node()->ManagerKey, kept.ManagerKey);
        QCOMPARE(world.menu()->nodeData().size(), size_t(1));
        // Moving to another node starts a refresh of its own, and the status read afterwards is
        // that of the kept server.
        QVERIFY(nodeUi::World::waitForRefresh(screen));
        QCOMPARE(screen->mixStatusView()->titleLabel()->text(), QString("Active"));
    }

    void removingTheLastNodeShowsTheStartScreen() {
        auto sim = nodeUi::startSimulator();
        QVERIFY(sim);
        world.addNode(*sim, "Only");
        VmNodeManagerView* screen = world.openNodeScreen();
        QTest::mouseClick(screen->removeBtn(), Qt::LeftButton);
        QTest::mouseClick(world.topPanel<VmNoticePopView>()->confirmBtn(), Qt::LeftButton);
        // The cast yields null for any other screen, so this waits until the start screen has
        // taken the place of the node screen.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<BeginningView*>(world.shownScreen()), 20000);
        QVERIFY(vmBridge::GetNodeList().empty());
        QVERIFY(world.menu()->nodeData().empty());
        QVERIFY(!world.hudShown());
    }

    // Without a network only the network panel appears: no confirmation, no busy overlay.
    void noNetworkShowsOnlyTheNetworkPanel_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("refresh") << "refresh";
        QTest::newRow("reset") << "reset";
        QTest::newRow("permission") << "permission";
        QTest::newRow("rename") << "rename";
    }
    void noNetworkShowsOnlyTheNetworkPanel() {
        QFETCH(QString, action);
        auto sim = nodeUi::startSimulator();
        QVERIFY(sim);
        world.addNode(*sim, "Offline");
        VmNodeManagerView* screen = world.openNodeScreen();
        sim->ClearRequests();
        // Switched off after the screen has opened and the log is cleared, so the node is healthy
        // and the click is the sole source of anything that follows.
        vmBridge::SetNetworkReachableForTest(false);
        // The rename button is the default and the other three actions replace it, so the "rename"
        // row needs no line of its own.
        QAbstractButton* button = screen->renameBtn();
        if (action == "refresh") button = screen->mixStatusView()->actBtn();
        if (action == "reset") button = screen->mixKeyView()->actBtn();
        if (action == "permission") button = screen->mixPermissionView()->actBtn();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(world.topPanel<VmNetWorkView>());
        // The count catches a confirmation lying under the network panel, which topPanel for the
        // network kind alone would miss.
        QCOMPARE(world.panelCount(), 1);
        QVERIFY(!world.hudShown());
        QVERIFY(!screen->mixStatusView()->actBtn()->isBusy());
        // A request could still be on its way when the panel appears. After this pause the log
        // must be empty, which shows that the action stopped before the server was asked.
        QTest::qWait(700);
        QVERIFY(sim->Requests().empty());
    }

    // A refused connection is no network failure: the uninstall failed on the server side,
    // and the node is removed here all the same.
    void removeOfARefusingServerStillRemovesTheNode() {
        auto sim = nodeUi::startSimulator();
        QVERIFY(sim);
        world.addNode(*sim, "Refused");
        VmNodeManagerView* screen = world.openNodeScreen();
        // With nothing listening the connection is refused at once, unlike the silent server of
        // the next test, which runs into the time-out.
        sim->Stop();
        QTest::mouseClick(screen->removeBtn(), Qt::LeftButton);
        QTest::mouseClick(world.topPanel<VmNoticePopView>()->confirmBtn(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<BeginningView*>(world.shownScreen()), 30000);
        QVERIFY(vmBridge::GetNodeList().empty());
        // Tells this case from the next one: here the start screen comes without the network panel
        // in between.
        QVERIFY(!world.topPanel<VmNetWorkView>());
    }

    // A server that never answers ends the uninstall in a network failure: nothing is deleted,
    // the network panel comes first, then the offer to remove the node from this list only.
    void removeOfAnUnreachableServerOffersToForgetIt() {
        auto sim = nodeUi::startSimulator();
        QVERIFY(sim);
        world.addNode(*sim, "Silent");
        VmNodeManagerView* screen = world.openNodeScreen();
        sim->SetMisbehaviour(watchdogSim::Misbehaviour::NoAnswer);
        vmBridge::SetNetworkReachableForTest(false);  // remove asks all the same

        // Goes from the click on remove to the open offer. It is used twice, once to decline the
        // offer and once to accept it. It has to return nothing, because QVERIFY and QCOMPARE
        // leave a function with a plain return.
        const auto removeUntilOffer = [&] {
            QTest::mouseClick(screen->removeBtn(), Qt::LeftButton);
            auto* confirm = world.topPanel<VmNoticePopView>();
            QVERIFY(confirm);
            QTest::mouseClick(confirm->confirmBtn(), Qt::LeftButton);
            QVERIFY(world.hudShown());
            // The watchdog call gives up after its (shortened) time-out.
            QTRY_VERIFY_WITH_TIMEOUT(world.topPanel<VmNetWorkView>(), 60000);
            QCOMPARE(vmBridge::GetNodeList().size(), size_t(1));  // nothing deleted
            // The two panels come one after the other: the offer must not exist until the network
            // panel has been confirmed.
            QVERIFY(!world.topPanel<VmNoticePopView>());
            QTest::mouseClick(world.topPanel<VmNetWorkView>()->confirm(), Qt::LeftButton);
            // Looked up again after the wait, because the offer is created once the network panel
            // is confirmed.
            QTRY_VERIFY(world.topPanel<VmNoticePopView>());
            auto* offer = world.topPanel<VmNoticePopView>();
            QCOMPARE(offer->titleLabel()->text(), QString("Notice"));
            QCOMPARE(offer->contentLabel()->text(),
                     QString("The server cannot be reached. Remove it from this list anyway? The "
                             "server software stays on the server."));
        };

        removeUntilOffer();
        // A click on the side menu beside the offer leaves it open: it asks for a decision.
        QWidget* addNode = world.menu()->addNodeBtn();
        const QPoint onTheMenu = addNode->mapTo(world.content(), addNode->rect().center());
        // Finds the widget a real click at this point would reach, which may be a panel covering
        // the menu and not the button. Clicking the button directly would go past such a cover.
        QWidget* reached = world.content()->childAt(onTheMenu);
        QTest::mouseClick(reached, Qt::LeftButton, {},
                          reached->mapFrom(world.content(), onTheMenu));
        QTest::qWait(400);  // longer than a fade
        QVERIFY(world.topPanel<VmNoticePopView>());
        QTest::mouseClick(world.topPanel<VmNoticePopView>()->cancelBtn(), Qt::LeftButton);
        QTRY_COMPARE(world.panelCount(), 0);
        // Declining has to leave both the stored node and the screen as they were, which is also
        // the starting point the second round needs.
        QCOMPARE(vmBridge::GetNodeList().size(), size_t(1));
        QCOMPARE(world.nodeScreen(), screen);

        removeUntilOffer();
        QTest::mouseClick(world.topPanel<VmNoticePopView>()->confirmBtn(), Qt::LeftButton);
        // The default wait of 5 s is shorter than the 10 s time-out of a call, so this would fail
        // if accepting the offer waited for the silent server once more.
        QTRY_VERIFY(qobject_cast<BeginningView*>(world.shownScreen()));
        QVERIFY(vmBridge::GetNodeList().empty());
        QVERIFY(world.menu()->nodeData().empty());
        QVERIFY(world.tips().contains("Remove successfully"));
    }

    // A server that holds its answer must not freeze the window.
    void aHeldAnswerKeepsTheWindowPainting() {
        auto sim = nodeUi::startSimulator();
        QVERIFY(sim);
        world.addNode(*sim, "Slow");
        VmNodeManagerView* screen = world.openNodeScreen();
        const QString oldKey = keyShown(screen);
        // Longer than any repaint needs but below the 10 s time-out, so the answer comes late and
        // the reset still succeeds.
        sim->SetAnswerDelay(std::chrono::seconds(5));
        sim->SetMisbehaviour(watchdogSim::Misbehaviour::SlowAnswer);

        QTest::mouseClick(screen->mixKeyView()->actBtn(), Qt::LeftButton);
        QTest::mouseClick(world.topPanel<VmNoticePopView>()->confirmBtn(), Qt::LeftButton);
        QVERIFY(world.hudShown());
        QVERIFY(QTest::qWaitFor([&] { return !sim->Requests().empty(); }, 5000));

        // While the server holds the answer, the overlay spins and the window repaints.
        int paints = 0;
        PaintCounter counter(screen, &paints);
        // update() merely schedules a repaint. The paint event arrives when the event loop runs,
        // so a count above 0 shows that the waiting call does not block it.
        screen->update();
        QTRY_VERIFY(paints > 0);
        QVERIFY(world.hudShown());
        QVERIFY(VmHUDView::shareHUDView()->isVisible());
        // The old key shows that the answer is still outstanding, so the repaint above did happen
        // during the wait.
        QCOMPARE(keyShown(screen), oldKey);

        QTRY_VERIFY_WITH_TIMEOUT(keyShown(screen) != oldKey, 30000);
        QVERIFY(!world.hudShown());
    }

  private:
    // Counts the paint events of one widget by watching it from outside, so the screen needs no
    // test code. Being a QObject, it stops filtering when it is destroyed.
    struct PaintCounter : QObject {
        PaintCounter(QWidget* watched, int* count) : count_(count) {
            watched->installEventFilter(this);
        }
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++*count_;
            // Lets the event go on to the widget. Returning true would swallow it, and the screen
            // would no longer paint.
            return false;
        }
        // Not owned: the counted variable has to outlive the counter, which holds in the test
        // because it is declared first.
        int* count_;
    };

    // One window and one core for all tests of the class; start() runs once and reset() separates
    // the tests.
    nodeUi::World world;
};

// Supplies main() with the application object and runs the slots in the order they are declared.
// The include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestVmNodeManagerView)
#include "TestVmNodeManagerView.moc"
