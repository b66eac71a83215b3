// The window follows changes that another program makes to the node database: the real
// command-line client renames and removes nodes while the window shows them.
#include <QProcess>
#include <QTest>

#include "NodeUiWorld.h"
#include "kit/VmElidedLabel.h"

using nodeUi::qs;

namespace {

// Runs the command-line client over the same database; true when it succeeded.
bool runVelmora(const QStringList& arguments) {
    QProcess velmora;
    velmora.start(QStringLiteral(VELMORA_CLI), arguments);
    if (!velmora.waitForFinished(20000)) {
        velmora.kill();
        velmora.waitForFinished(5000);
        return false;
    }
    if (velmora.exitCode() != 0)
        qWarning("velmora: %s", velmora.readAllStandardError().constData());
    return velmora.exitStatus() == QProcess::NormalExit && velmora.exitCode() == 0;
}

QStringList menuNames(VmMenuView* menu) {
    QStringList names;
    for (const vmBridge::NodeModel& node : menu->nodeData())
        names.append(qs(node.NodeName));
    return names;
}

// How long the window may take to notice: a few of its checks.
constexpr int kNoticeMs = 10000;

}  // namespace

class TestNodeStoreFollow : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        qputenv("VELMORA_TEST_CALL_TIMEOUT_MS", "10000");
        world.start();
    }
    void cleanup() { world.reset(); }

    void aRenameElsewhereShowsInTheListAndOnTheNodeScreen() {
        auto sim = nodeUi::startSimulator();
        QVERIFY(sim);
        world.addNode(*sim, "Tokyo");
        VmNodeManagerView* screen = world.openNodeScreen();
        QVERIFY(screen);
        QTRY_COMPARE(menuNames(world.menu()), QStringList{"Tokyo"});

        QVERIFY(runVelmora({"rename", "Tokyo", "Osaka"}));
        QTRY_COMPARE_WITH_TIMEOUT(menuNames(world.menu()), QStringList{"Osaka"}, kNoticeMs);
        QTRY_COMPARE_WITH_TIMEOUT(screen->nodeNameLabel()->text(), QString("Osaka"), kNoticeMs);
        // The same screen, not a new one with a new refresh.
        QCOMPARE(world.nodeScreen(), screen);
        QVERIFY(world.tips().isEmpty());
    }

    void aShownNodeRemovedElsewhereGivesWayToTheNextOneThenTheStartScreen() {
        auto first = nodeUi::startSimulator();
        auto second = nodeUi::startSimulator();
        QVERIFY(first && second);
        world.addNode(*first, "Tokyo");
        world.addNode(*second, "Lima");  // now the selected one
        VmNodeManagerView* screen = world.openNodeScreen();
        QVERIFY(screen);
        QCOMPARE(screen->nodeNameLabel()->text(), QString("Lima"));

        QVERIFY(runVelmora({"remove", "--local-only", "--yes", "Lima"}));
        QTRY_COMPARE_WITH_TIMEOUT(menuNames(world.menu()), QStringList{"Tokyo"}, kNoticeMs);
        QTRY_VERIFY_WITH_TIMEOUT(world.nodeScreen() && world.nodeScreen() != screen, kNoticeMs);
        QCOMPARE(world.nodeScreen()->nodeNameLabel()->text(), QString("Tokyo"));

        QVERIFY(runVelmora({"remove", "--local-only", "--yes", "Tokyo"}));
        QTRY_VERIFY_WITH_TIMEOUT(!world.nodeScreen(), kNoticeMs);
        QCOMPARE(world.shownScreen()->objectName(), QString("BeginningView"));
        QVERIFY(menuNames(world.menu()).isEmpty());
        // Nothing about a node that is not found.
        QVERIFY(world.tips().isEmpty());
    }

  private:
    nodeUi::World world;
};

QTEST_MAIN(TestNodeStoreFollow)
#include "TestNodeStoreFollow.moc"
