// Step 3 and the add-outcome screen against the real core and watchdog simulators: the
// messages under the paste field, the network panel, the outcome screen, "Confirm" with an
// empty and a taken name, and a slow server that must not freeze the window.
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <atomic>

#include "OnboardingWorld.h"
#include "kit/VmAlertView.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmNotifications.h"
#include "kit/VmSpinnerView.h"
#include "kit/VmTextField.h"
#include "node/VmNodeManagerView.h"
#include "onboarding/AddedSucceedView.h"
#include "onboarding/StepProcessView.h"
#include "onboarding/ThirdStepView.h"
#include "onboarding/VmMiddleElidedText.h"
#include "onboarding/VmPasteField.h"
#include "popups/VmListPopup.h"
#include "popups/VmMessagePanels.h"
#include "popups/VmToggleBtnView.h"

using namespace onboardingTest;

namespace {

// Counts the paints a widget receives.
class PaintCounter : public QObject {
  public:
    // Qt drops the filter when the counter is destroyed, so a counter on the stack may go before
    // the widget it watches.
    explicit PaintCounter(QWidget* watched) { watched->installEventFilter(this); }
    std::atomic<int> paints{0};

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // Returning false lets the event through; true would swallow the paint and leave the
        // widget undrawn.
        return false;
    }
};

}  // namespace

// Cases paste a key in step 3 and click on from there, while a simulator plays the server and
// vmBridge shows what was stored. Answers come later through the event loop, so they are awaited
// with a time limit, whereas the busy overlay is checked right after the click that raises it. The
// counts of stored nodes hold only because the world is reset after each case.
class TestPasteStep : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        // Watchdog calls give up after 10 s instead of 30; the slowest answer
        // the tests hold back takes 6 s.
        qputenv("VELMORA_TEST_CALL_TIMEOUT_MS", "10000");
        // The time limit is in the environment before the world starts, so no call can be made
        // with the longer one.
        world_.start();
    }
    void cleanup() { world_.reset(); }

    // The rows fall into three groups: nothing but blanks asks for a paste, text that is not a
    // usable key asks for a check of the copy, and a usable key that is already stored gets its
    // own message.
    void doneShowsTheCoresMessageUnderTheField_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("message");
        const QString paste = QStringLiteral(
            "Please paste the text to make sure you complete the process "
            "successfully.");
        const QString check =
            QStringLiteral("Please check the text to make sure your copy is correct.");
        QTest::newRow("empty") << "" << paste;
        QTest::newRow("blanks and line breaks") << "  \n\t \n" << paste;
        // This row and the next two each break one part of a usable key: the numeric address, the
        // lower-case scheme and the k value.
        QTest::newRow("host name") << "vmnm://?ip=node.example&k=abc" << check;
        QTest::newRow("capital scheme") << "VMNM://?ip=127.0.0.1&k=abc" << check;
        QTest::newRow("no key") << "vmnm://?ip=127.0.0.1" << check;
        QTest::newRow("stored server") << kStoredKey
                                       << "This server is already used. Please add a new "
                                          "provider node.";
    }
    void doneShowsTheCoresMessageUnderTheField() {
        QFETCH(QString, pasted);
        QFETCH(QString, message);
        // The record is there for each row, but only the row that pastes kStoredKey meets it.
        storeNode(kStoredKey, QStringLiteral("stored node"), QStringLiteral("stored-key"));
        ThirdStepView* third = openStepThree();
        QVERIFY(!third->alertLabel()->isVisible());
        third->cmdLabel()->setText(pasted);
        click(third->doneBtn());
        // Checked with no wait: the click itself has to raise the overlay, before the core has
        // answered.
        QVERIFY(world_.hudShown());
        QTRY_VERIFY_WITH_TIMEOUT(third->alertLabel()->isVisible(), 20000);
        QCOMPARE(third->alertLabel()->info(), message);
        // The message and the end of the overlay are awaited separately, so the case does not
        // depend on which comes first.
        QTRY_VERIFY(!world_.hudShown());
        QCOMPARE(world_.shownScreen(), third->processView());
        QCOMPARE(third->cmdLabel()->text(), pasted);  // the field keeps the text
        // bottom() is the last pixel row inside the box, so + 1 is the first row below it and + 6
        // the gap. A box whose bottom() is 99 puts the label at 106.
        QCOMPARE(third->alertLabel()->geometry().top(),
                 third->findChild<QWidget*>("fieldBox")->geometry().bottom() + 1 + 6);
    }

    void silentServerShowsTheNetworkPanel() {
        ThirdStepView* third = openStepThree();
        // A message is put there first so that the checks at the end can tell an untouched label
        // from one that was cleared or given new text by the failure.
        third->showError(QStringLiteral("an earlier message"));
        // The server takes the request and never answers: the call times out (a network
        // failure) while its port can still be reached.
        auto sim = startSimulator();
        QVERIFY(sim);
        sim->SetMisbehaviour(watchdogSim::Misbehaviour::NoAnswer);
        third->cmdLabel()->setText(qs(sim->ServerKeyText()));
        click(third->doneBtn());
        // The limit of 60 s is well above the 10 s one call may take, so the panel is still found
        // in time if several calls have to time out first.
        QTRY_VERIFY_WITH_TIMEOUT(world_.topPanel<VmNetWorkView>(), 60000);
        QVERIFY(!world_.hudShown());
        QVERIFY(!world_.topPanel<VmNetWorkView>()->autoRemoveEnable());
        QCOMPARE(world_.shownScreen(), third->processView());
        QCOMPARE(third->alertLabel()->info(), QStringLiteral("an earlier message"));
        QVERIFY(third->alertLabel()->isVisible());
    }

    // The node is followed through both screens: step 3 hands over its key, address and connection
    // key with no name, and the name is given only by "Confirm".
    void serverKeyLeadsToTheOutcomeAndAnEmptyNameGetsTheDefaultName() {
        auto sim = startSimulator();
        QVERIFY(sim);
        ThirdStepView* third = openStepThree();
        third->showError(QStringLiteral("an earlier message"));
        const QString key = qs(sim->ServerKeyText());
        third->cmdLabel()->setText(key);
        click(third->doneBtn());
        QTRY_VERIFY_WITH_TIMEOUT(world_.screen<AddedSucceedView>(), 30000);
        QVERIFY(!world_.hudShown());
        auto* outcome = world_.screen<AddedSucceedView>();
        QCOMPARE(qs(outcome->node().ManagerKey), key);
        QCOMPARE(outcome->node().NodeKey, sim->ConnectKey());
        QCOMPARE(qs(outcome->node().NodeIp), key.section('=', 1).section('&', 0, 0));
        QVERIFY(outcome->node().NodeName.empty());
        QCOMPARE(outcome->toggle()->selectedString(), QStringLiteral("Public"));
        QCOMPARE(outcome->nameInputingField()->size(), QSize(245, 30));
        QVERIFY(outcome->nameInputingField()->text().isEmpty());

        // The spy has to exist before the click, as it counts only signals sent after it was made.
        QSignalSpy reloads(VmNotifications::shared(), &VmNotifications::UpdateNodeTables);
        click(outcome->confirmBtn());
        QVERIFY(world_.hudShown());
        QTRY_VERIFY_WITH_TIMEOUT(world_.screen<VmNodeManagerView>(), 30000);
        QTRY_VERIFY(!world_.hudShown());
        QCOMPARE(reloads.count(), 1);
        // Reading the selected node, not the list, also shows that the new node became the
        // selected one.
        const std::optional<vmBridge::NodeModel> stored = vmBridge::GetSelectedNode();
        QVERIFY(stored);
        QCOMPARE(qs(stored->NodeName), QStringLiteral("Provider node 1"));
        QCOMPARE(qs(stored->ManagerKey), key);
        // "Public" was the toggle's choice when the screen opened and was not touched. It has to
        // arrive in both places, the stored record and the server itself.
        QVERIFY(stored->Public);
        QVERIFY(sim->IsPublic());
    }

    void aKeyPastedWithBlanksIsStoredWithoutThemSoItIsOneServer() {
        auto sim = startSimulator();
        QVERIFY(sim);
        const QString key = qs(sim->ServerKeyText());
        ThirdStepView* third = openStepThree();
        third->cmdLabel()->setText(QStringLiteral("  ") + key + QStringLiteral("\n"));
        click(third->doneBtn());
        QTRY_VERIFY_WITH_TIMEOUT(world_.screen<AddedSucceedView>(), 30000);
        QTRY_VERIFY(!world_.hudShown());
        click(world_.screen<AddedSucceedView>()->confirmBtn());
        QTRY_VERIFY_WITH_TIMEOUT(world_.screen<VmNodeManagerView>(), 30000);
        QTRY_VERIFY(!world_.hudShown());
        // One node with the bare key shows that the blanks were removed before storing. The second
        // half needs this, because a key kept with its blanks would not equal the same key pasted
        // without them.
        QCOMPARE(vmBridge::GetNodeList().size(), size_t(1));
        QCOMPARE(qs(vmBridge::GetNodeList()[0].ManagerKey), key);

        // The same key without the blanks is the server already stored.
        third = openStepThree();
        // The guide is a new one, so its message label starts hidden and the wait below cannot be
        // met by an old message.
        third->cmdLabel()->setText(key);
        click(third->doneBtn());
        QTRY_VERIFY_WITH_TIMEOUT(third->alertLabel()->isVisible(), 20000);
        QCOMPARE(third->alertLabel()->info(),
                 QStringLiteral("This server is already used. Please add a new provider node."));
        QTRY_VERIFY(!world_.hudShown());
    }

    // The same outcome screen is confirmed twice, first refused for its name and then accepted. In
    // between, neither the store nor the server may show a trace of the refused try.
    void takenNameShowsTheWarningRowUntilANewNameIsConfirmed() {
        storeNode(kStoredKey, QStringLiteral("Tokyo"), QStringLiteral("stored-key"));
        auto sim = startSimulator();
        QVERIFY(sim);
        AddedSucceedView* outcome = openOutcome(*sim);
        QVERIFY(outcome);
        QVERIFY(!outcome->alertView()->isVisible());
        outcome->nameInputingField()->setFocus();
        QTest::keyClicks(outcome->nameInputingField(), QStringLiteral("Tokyo"));
        QSignalSpy reloads(VmNotifications::shared(), &VmNotifications::UpdateNodeTables);
        click(outcome->confirmBtn());
        QTRY_VERIFY_WITH_TIMEOUT(outcome->alertView()->isVisible(), 30000);
        QTRY_VERIFY(!world_.hudShown());
        QCOMPARE(world_.shownScreen(), outcome);
        QCOMPARE(reloads.count(), 0);
        QVERIFY(!sim->IsPublic());  // nothing was switched or stored
        QCOMPARE(vmBridge::GetNodeList().size(), size_t(1));
        // left() is relative to the row's parent, so the name field's origin is mapped into that
        // parent before the two are compared. Without the mapping the numbers could belong to
        // different coordinate systems.
        QCOMPARE(outcome->alertView()->geometry().left(),
                 outcome->nameInputingField()
                     ->mapTo(outcome->alertView()->parentWidget(), QPoint(0, 0))
                     .x());

        // A new name and "Private" from the list: stored private.
        outcome->nameInputingField()->selectAll();
        QTest::keyClicks(outcome->nameInputingField(), QStringLiteral("Osaka"));
        click(outcome->toggle()->coverButton());
        auto* list = world_.topPanel<VmFlipPopView>();
        QVERIFY(list);
        QAbstractButton* privateItem = nullptr;
        // The item is found by its text, so the order of the list does not matter.
        for (QAbstractButton* item : list->findChildren<QAbstractButton*>()) {
            if (item->text() == QStringLiteral("Private")) privateItem = item;
        }
        QVERIFY(privateItem);
        click(privateItem);
        QCOMPARE(outcome->toggle()->selectedString(), QStringLiteral("Private"));
        click(outcome->confirmBtn());
        QTRY_VERIFY_WITH_TIMEOUT(world_.screen<VmNodeManagerView>(), 30000);
        // The spy has been listening since before the refused try, where it counted 0, so this 1
        // belongs to the second click alone.
        QCOMPARE(reloads.count(), 1);
        const std::optional<vmBridge::NodeModel> stored = vmBridge::GetSelectedNode();
        QVERIFY(stored);
        QCOMPARE(qs(stored->NodeName), QStringLiteral("Osaka"));
        QVERIFY(!stored->Public);
        // The server was already private after the refused try, so this shows that storing the
        // node as private did not switch it.
        QVERIFY(!sim->IsPublic());
    }

    void aServerAlreadyStoredByItsConnectionKeyIsAToast() {
        auto sim = startSimulator();
        QVERIFY(sim);
        AddedSucceedView* outcome = openOutcome(*sim);
        QVERIFY(outcome);
        // Another record already holds this connection key.
        storeNode(kStoredKey, QStringLiteral("first"), qs(sim->ConnectKey()));
        // The two records have different server keys but the same connection key. The other record
        // was added after step 3 had passed, so the clash comes up only at "Confirm", and it is
        // told as a toast because the name is not the trouble.
        click(outcome->confirmBtn());
        QTRY_COMPARE_WITH_TIMEOUT(world_.tips(), QStringList{"Server already existed."}, 30000);
        QCOMPARE(world_.shownScreen(), outcome);
        QVERIFY(!outcome->alertView()->isVisible());
    }

    void nameFieldKeepsAtMost128Units() {
        // The screen is shown directly, without step 3, because the field's own limit needs no
        // server.
        auto* outcome = new AddedSucceedView;
        homeContainer()->showView(outcome);
        VmTextField* field = outcome->nameInputingField();
        field->setFocus();
        QTest::keyClicks(field, QString(130, QLatin1Char('n')));
        // size() counts UTF-16 units and each "n" is one, so 2 of the 130 typed characters have to
        // be dropped.
        QCOMPARE(field->text().size(), 128);
    }

    void anOverLongNameShowsItsMiddleElidedWhileNotEdited() {
        auto* outcome = new AddedSucceedView;
        homeContainer()->showView(outcome);
        VmTextField* field = outcome->nameInputingField();
        auto* elided = field->findChild<VmMiddleElidedText*>();
        QVERIFY(elided);
        // The name has 10 + 60 + 12 = 82 characters, too many for the field, with an easily
        // recognised beginning and end around a filler that may be cut.
        const QString name = QStringLiteral("Frankfurt ") + QString(60, QLatin1Char('x')) +
                             QStringLiteral(" family node");
        field->setText(name);
        QVERIFY(elided->isVisible());
        QVERIFY(elided->shownText().startsWith(QStringLiteral("Frankfurt")));
        QVERIFY(elided->shownText().endsWith(QStringLiteral("family node")));
        // U+2026 is the single ellipsis character, so three separate dots would not pass.
        QVERIFY(elided->shownText().contains(QChar(0x2026)));
        field->setFocus();
        // Focus can arrive with a later event, so the end of the shortened drawing is awaited.
        QTRY_VERIFY(!elided->isVisible());
        QCOMPARE(field->text(), name);  // only the drawing is shortened
        // A name that fits must stay without the shortened drawing even after the focus has gone.
        field->setText(QStringLiteral("short"));
        field->clearFocus();
        QVERIFY(!elided->isVisible());
    }

    // The paints are the proof here: a call that blocked the GUI thread would stop its event loop,
    // and neither counter would move.
    void aSlowServerLeavesTheWindowPaintingBehindTheBusyOverlay() {
        auto sim = startSimulator();
        QVERIFY(sim);
        sim->SetMisbehaviour(watchdogSim::Misbehaviour::SlowAnswer);
        // The delay of 6 s is below the 10 s at which calls give up, so the answer is late but
        // still accepted. It also leaves ample time for the paint checks, whose loop takes about 5
        // x 60 = 300 ms.
        sim->SetAnswerDelay(std::chrono::seconds(6));
        // The flag is atomic because the simulator's callback need not run in the thread that
        // waits for it.
        std::atomic<bool> asked{false};
        sim->SetOnRequest([&asked](const watchdogSim::ReceivedRequest&) { asked = true; });
        ThirdStepView* third = openStepThree();
        third->cmdLabel()->setText(qs(sim->ServerKeyText()));
        click(third->doneBtn());
        // Counting starts only after the request has reached the server, as earlier paints would
        // say nothing about the time in which the answer is held back.
        QTRY_VERIFY_WITH_TIMEOUT(asked.load(), 20000);

        // The server holds its answer: the spinner keeps turning and the screen repaints.
        PaintCounter spinner(VmHUDView::shareHUDView()->circleView());
        PaintCounter screen(world_.shownScreen());
        QVERIFY(VmHUDView::shareHUDView()->circleView()->isSpinning());
        // The spinner has to repaint by itself, while the screen is asked to. The requests are
        // spread over turns of the event loop because Qt merges pending updates of a widget into
        // one paint; 3 paints for 5 requests leave room for that.
        for (int i = 0; i < 5; ++i) {
            world_.shownScreen()->update();
            QTest::qWait(60);
        }
        QTRY_VERIFY(spinner.paints >= 3 && screen.paints >= 3);
        QVERIFY(world_.hudShown());
        // With no outcome screen yet, the paints counted above did happen during the wait.
        QVERIFY(!world_.screen<AddedSucceedView>());

        QTRY_VERIFY_WITH_TIMEOUT(world_.screen<AddedSucceedView>(), 30000);
        QVERIFY(!world_.hudShown());
    }

  private:
    inline static const QString kStoredKey = QStringLiteral("vmnm://?ip=127.0.0.1&k=stored");

    // A node record written straight through the core (private: no server is asked).
    static void storeNode(const QString& managerKey, const QString& name, const QString& nodeKey) {
        vmBridge::NodeModel node;
        node.ManagerKey = managerKey.toStdString();
        node.NodeKey = nodeKey.toStdString();
        node.NodeIp = "127.0.0.1";
        node.NodeName = name.toStdString();
        // An empty ErrContent means the node was stored. A failed QCOMPARE leaves only this
        // helper: the case is marked as failed but goes on after the call.
        QCOMPARE(qs(vmBridge::AddServer(node).ErrContent), QString());
    }

    // Each call shows a new guide and jumps straight to step 3, so nothing pasted or shown in an
    // earlier guide is carried over.
    ThirdStepView* openStepThree() {
        auto* guide = new StepProcessView;
        homeContainer()->showView(guide);
        guide->showThirdStepView();
        return guide->thirdStepView();
    }

    // Takes step 3 to its end for cases that begin at the outcome screen. It returns null when a
    // wait runs out, so the caller has to check the pointer before using it.
    AddedSucceedView* openOutcome(watchdogSim::WatchdogSimulator& sim) {
        ThirdStepView* third = openStepThree();
        third->cmdLabel()->setText(qs(sim.ServerKeyText()));
        click(third->doneBtn());
        // qWaitFor() is used because the QTRY macros leave with a plain return, which a function
        // with a return value cannot have.
        if (!QTest::qWaitFor([this] { return world_.screen<AddedSucceedView>() != nullptr; },
                             30000))
            return nullptr;
        // The overlay is awaited as well, so that the caller's own checks of it are about the
        // caller's next click and not about step 3.
        if (!QTest::qWaitFor([this] { return !world_.hudShown(); }, 5000)) return nullptr;
        return world_.screen<AddedSucceedView>();
    }

    World world_;
};

QTEST_MAIN(TestPasteStep)
#include "TestPasteStep.moc"
