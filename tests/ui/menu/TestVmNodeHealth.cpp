// Every node at a glance in the real window: the side menu's dots and hover texts after rounds
// of checks against simulators on loopback (some silent, some misbehaving), the spinner beside
// the list title, "Check all nodes" in the menu, desktop notices when a node stops or starts
// answering, and the node screen's status row following the same outcome.
#include <QAction>
#include <QMenuBar>
#include <QTest>

#include "bridge/VelmoraHealth.h"
#include "kit/VmAlertView.h"
#include "kit/VmColor.h"
#include "kit/VmSpinnerView.h"
#include "menu/VmNodeCell.h"
#include "menu/VmNodeHealth.h"
#include "shell/VmAppMenu.h"
#include "ui/node/NodeUiWorld.h"

using watchdogSim::Misbehaviour;

namespace {

const QColor kGreen = colorWithHexColorString("24C875");
const QColor kRed = colorWithHexColorString("FF3366");
const QColor kGrey = colorWithHexColorString("666666");

}  // namespace

class TestVmNodeHealth : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        // A silent node then costs 1 s instead of 30; read once, before the first call.
        qputenv("VELMORA_TEST_CALL_TIMEOUT_MS", "1000");
        world.start();
        setCheckAllNodesAction([] { VmNodeHealth::shared()->checkAllNodes(); });
        VmNodeHealth::shared()->setNoticeSink(
            [this](const QString& title, const QString&) { notices.append(title); });
    }
    void cleanup() {
        VmNodeHealth::shared()->stop();
        world.reset();
    }

    void roundsColourTheRowsAndNoticeOnlyChanges() {
        std::map<QString, std::unique_ptr<watchdogSim::WatchdogSimulator>> sims;
        for (const char* name : {"alpha", "beta", "gamma", "delta"}) {
            sims[name] = nodeUi::startSimulator();
            QVERIFY(sims[name]);
            world.addNode(*sims[name], name);
        }
        sims["beta"]->SetMisbehaviour(Misbehaviour::NoAnswer);
        sims["gamma"]->SetMisbehaviour(Misbehaviour::WrongKey);
        sims["delta"]->SetMisbehaviour(Misbehaviour::CutFrame);

        // Never checked: grey, and the hover text says so.
        for (const char* name : {"alpha", "beta", "gamma", "delta"}) {
            QCOMPARE(dotColor(name), kGrey);
            QCOMPARE(cell(name)->toolTip(), QStringLiteral("Not checked yet"));
        }

        // "Check all nodes" in the window's menu; the spinner turns while the round runs.
        QAction* check = checkAllAction();
        QVERIFY(check);
        QCOMPARE(check->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
        check->trigger();
        VmSpinnerView* spinner = world.menu()->healthSpinner();
        QVERIFY(spinner->isVisible());
        QVERIFY(spinner->isSpinning());
        QVERIFY(waitForRound());
        QVERIFY(!spinner->isVisible());

        QCOMPARE(dotColor("alpha"), kGreen);
        for (const char* name : {"beta", "gamma", "delta"})
            QCOMPARE(dotColor(name), kRed);
        QVERIFY2(cell("alpha")->toolTip().startsWith("Last checked at "),
                 qPrintable(cell("alpha")->toolTip()));
        QVERIFY(!cell("alpha")->toolTip().contains('\n'));
        QVERIFY2(cell("beta")->toolTip().endsWith("\nThe server did not answer in time."),
                 qPrintable(cell("beta")->toolTip()));
        QVERIFY2(cell("gamma")->toolTip().contains('\n'), qPrintable(cell("gamma")->toolTip()));
        // The first round after start only tells how things are.
        QCOMPARE(notices, QStringList());

        // alpha falls silent and beta answers again: one notice each, once.
        sims["alpha"]->SetMisbehaviour(Misbehaviour::NoAnswer);
        sims["beta"]->SetMisbehaviour(Misbehaviour::None);
        VmNodeHealth::shared()->checkAllNodes();
        QVERIFY(waitForRound());
        QCOMPARE(dotColor("alpha"), kRed);
        QCOMPARE(dotColor("beta"), kGreen);
        notices.sort();
        QCOMPARE(notices, (QStringList{"alpha does not answer", "beta answers again"}));
        VmNodeHealth::shared()->checkAllNodes();
        QVERIFY(waitForRound());
        QCOMPARE(notices.size(), 2);
    }

    void nodeScreenStatusRowFollowsTheRound() {
        auto sim = nodeUi::startSimulator();
        QVERIFY(sim);
        world.addNode(*sim, "epsilon");
        VmNodeManagerView* screen = world.openNodeScreen();
        QVERIFY(screen);
        QVERIFY(!screen->mixStatusView()->alertView()->isVisible());

        sim->SetMisbehaviour(Misbehaviour::ErrorAnswer);
        sim->SetErrorText("watchdog broken");
        VmNodeHealth::shared()->checkAllNodes();
        QVERIFY(waitForRound());
        QCOMPARE(dotColor("epsilon"), kRed);
        QVERIFY(screen->mixStatusView()->alertView()->isVisible());
        QVERIFY2(screen->mixStatusView()->alertView()->info().contains("watchdog broken"),
                 qPrintable(screen->mixStatusView()->alertView()->info()));
        QCOMPARE(screen->mixStatusView()->statusColor(), kRed);
    }

    void quitGivesUpTheRoundAndStoresNothingOfIt() {
        auto sim = nodeUi::startSimulator();
        QVERIFY(sim);
        world.addNode(*sim, "zeta");
        sim->SetMisbehaviour(Misbehaviour::NoAnswer);
        VmNodeHealth::shared()->checkAllNodes();
        QVERIFY(VmNodeHealth::shared()->isRunning());
        QVERIFY(QTest::qWaitFor([&] { return !sim->Requests().empty(); }, 5000));
        // As on quit: the silent check is given up, not waited out, and stores no outcome.
        VmNodeHealth::shared()->stop();
        QVERIFY(!VmNodeHealth::shared()->isRunning());
        QVERIFY(!world.menu()->healthSpinner()->isVisible());
        QCOMPARE(dotColor("zeta"), kGrey);
        QVERIFY(!vmBridge::GetNodeHealthList().front().Checked);
    }

  private:
    VmNodeCell* cell(const QString& name) {
        VmTableView* table = world.menu()->tableView();
        for (int row = 0; row < table->numberOfRows(); ++row) {
            auto* cell = qobject_cast<VmNodeCell*>(table->viewAtRow(row));
            if (cell && QString::fromStdString(cell->model().NodeName) == name) return cell;
        }
        return nullptr;
    }
    QColor dotColor(const QString& name) {
        VmNodeCell* row = cell(name);
        return row ? row->healthDot()->property("dotColor").value<QColor>() : QColor();
    }
    QAction* checkAllAction() {
        for (QAction* action : world.window()->menuBar()->findChildren<QAction*>()) {
            if (action->text() == QStringLiteral("Check all nodes")) return action;
        }
        return nullptr;
    }
    static bool waitForRound() {
        return QTest::qWaitFor([] { return !VmNodeHealth::shared()->isRunning(); }, 20000);
    }

    nodeUi::World world;
    QStringList notices;
};

QTEST_MAIN(TestVmNodeHealth)
#include "TestVmNodeHealth.moc"
