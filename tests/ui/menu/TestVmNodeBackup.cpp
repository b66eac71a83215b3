// Node backups from the real window: both menu paths, the passphrase panel's
// refusals, the file it writes, the toast with the counts and the side menu
// reloaded after an import.
#include <sys/stat.h>

#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include "kit/VmAlertView.h"
#include "kit/VmImageTextFieldView.h"
#include "kit/VmLinkTextView.h"
#include "kit/VmTextField.h"
#include "menu/VmNodeBackup.h"
#include "popups/VmInputingErrorView.h"
#include "popups/VmPassphrasePopupView.h"
#include "ui/node/NodeUiWorld.h"

namespace {

const QString kPassphrase = QStringLiteral("correct horse battery staple");

// Clears the field first, because key clicks add to the text already there and the tests retype
// into the same panel. Sending keys rather than setting the text drives the field as a user would.
void type(VmInputingErrorView* view, const QString& text) {
    VmTextField* field = view->inputingField()->textField();
    field->clear();
    QTest::keyClicks(field, text);
}

// True only for an exact match in a label that is on screen, so a message left in a hidden label
// does not count.
bool errorShown(VmInputingErrorView* view, const QString& text) {
    return view->errorLabel()->isVisible() && view->errorLabel()->info() == text;
}

}  // namespace

// The file dialog is replaced by a callback that answers with chosenPath, so each test sets that
// path before it starts an export or import. Both tests share one window; cleanup empties the node
// list and closes panels but leaves chosenPath and asked as they were.
class TestVmNodeBackup : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        world.start();
        setBackupFileChooserForTest([this](bool forSaving) {
            asked.append(forSaving);
            return chosenPath;
        });
    }
    void cleanup() { world.reset(); }

    // Qt Test does not run this slot as a test, since it takes a parameter and returns a value. It
    // looks one level below the menu bar, so entries of submenus are not found.
    QAction* appMenuItem(const QString& title) {
        for (QAction* menu : world.window()->menuBar()->actions()) {
            for (QAction* item : menu->menu()->actions())
                if (item->text() == title) return item;
        }
        return nullptr;
    }

    void exportFromTheAppMenuAndImportFromTheSideMenu() {
        std::vector<std::unique_ptr<watchdogSim::WatchdogSimulator>> sims;
        for (const char* name : {"Amsterdam", "Berlin"}) {
            sims.push_back(nodeUi::startSimulator());
            QVERIFY(sims.back());
            world.addNode(*sims.back(), name);
        }
        // Taken before the nodes are deleted: it supplies the keys to delete and the list that the
        // import must restore.
        const std::vector<vmBridge::NodeModel> before = vmBridge::GetNodeList();
        QTemporaryDir dir;
        chosenPath = dir.filePath("nodes.vmbackup");

        QAction* exportItem = appMenuItem(kExportNodesTitle);
        QVERIFY(exportItem);
        QVERIFY(appMenuItem(kImportNodesTitle));
        exportItem->trigger();
        QCOMPARE(asked, QList<bool>{true});
        auto* panel = world.topPanel<VmPassphrasePopupView>();
        QVERIFY(panel);
        QVERIFY(panel->repeatView());
        QCOMPARE(panel->passphraseView()->inputingField()->textField()->echoMode(),
                 QLineEdit::Password);

        // Too short, then typed differently: refused in the panel, nothing written.
        type(panel->passphraseView(), "nine char");
        // "nine char" is 9 characters with its space, one below the minimum of 10.
        QCOMPARE(panel->hintLabel()->text(), QString("Too short: at least 10 characters"));
        type(panel->repeatView(), "nine char");
        QTest::mouseClick(panel->confirmBtn(), Qt::LeftButton);
        QVERIFY(
            errorShown(panel->passphraseView(), "The passphrase needs at least 10 characters."));
        type(panel->passphraseView(), kPassphrase);
        QCOMPARE(panel->hintLabel()->text(), QString("Strong"));
        // 29 characters against 28: both are long enough, so only the difference can be refused.
        type(panel->repeatView(), kPassphrase + "!");
        QTest::mouseClick(panel->confirmBtn(), Qt::LeftButton);
        QVERIFY(errorShown(panel->repeatView(), "The passphrases do not match."));
        QVERIFY(!QFileInfo::exists(chosenPath));

        type(panel->repeatView(), kPassphrase);
        QTest::mouseClick(panel->confirmBtn(), Qt::LeftButton);
        // The export finishes after the click returns, hence the wait; the file is examined only
        // once the toast has appeared.
        QTRY_VERIFY_WITH_TIMEOUT(world.tips().contains("Exported 2 nodes"), 30000);
        QTRY_VERIFY(!world.topPanel<VmPassphrasePopupView>());
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(chosenPath).constData(), &st), 0);
        // The mask drops the file type and keeps the permission and special bits, so 0600 means
        // read and write for the owner alone.
        QCOMPARE(st.st_mode & 07777, 0600u);

        // On "another computer": no nodes, then the side menu's import.
        for (const vmBridge::NodeModel& node : before)
            vmBridge::DeleteNodeByKeyAndAutoSelect(node.ManagerKey);
        // The deletions went straight to the bridge, so the menu has to be told to read the list
        // again.
        world.menu()->updateTbaleView();
        QCOMPARE(world.menu()->tableView()->numberOfRows(), 0);
        QVERIFY(VmMenuView::linkView(world.menu()->importField())->activateLink("VmImportNodes"));
        QCOMPARE(asked, (QList<bool>{true, false}));
        panel = world.topPanel<VmPassphrasePopupView>();
        QVERIFY(panel);
        QVERIFY(!panel->repeatView());

        type(panel->passphraseView(), kPassphrase + "?");
        // Return confirms here, where the other attempts click the button.
        QTest::keyClick(panel->passphraseView()->inputingField()->textField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(errorShown(panel->passphraseView(), "Wrong passphrase."), 30000);
        // A wrong passphrase imports nothing, and the panel stays open for the next try.
        QVERIFY(vmBridge::GetNodeList().empty());

        type(panel->passphraseView(), kPassphrase);
        QTest::mouseClick(panel->confirmBtn(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(world.tips().contains("Imported 2 nodes, skipped 0"), 30000);
        // No reload is called here, so two rows show that the import refreshed the menu itself.
        QCOMPARE(world.menu()->tableView()->numberOfRows(), 2);
        QVERIFY(vmBridge::GetNodeList() == before);
    }

    void cancellingTheFileDialogShowsNoPanel() {
        // An empty path stands for a cancelled dialog; the earlier test left its own path here.
        chosenPath.clear();
        QVERIFY(VmMenuView::linkView(world.menu()->exportField())->activateLink("VmExportNodes"));
        QVERIFY(!world.topPanel<VmPassphrasePopupView>());
    }

  private:
    nodeUi::World world;
    QString chosenPath;
    // One entry per dialog, true for saving, never cleared: the exact lists compared above count
    // on the export test running first.
    QList<bool> asked;
};

QTEST_MAIN(TestVmNodeBackup)
#include "TestVmNodeBackup.moc"
