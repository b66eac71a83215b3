/*
 * Two click handlers carry node export and import from file dialog to toast. Each picks a path,
 * opens a passphrase panel and stores a confirmBlock on it, so the bridge call starts only once
 * the user confirms. The block hands that call to runWithPanel, which runs it off the main thread
 * and brings an Outcome back to the main thread, where the panel shows the error or makes way for
 * the toast.
 */
#include "menu/VmNodeBackup.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

#include "backupCalls.h"
#include "kit/VmNotifications.h"
#include "kit/VmShared.h"
#include "popups/VmPassphrasePopupView.h"
#include "popups/VmPopupShow.h"
#include "shell/VmAppMenu.h"

namespace {

const QString kFileFilter = QStringLiteral("Velmora node backups (*.vmbackup);;All files (*)");

// Main thread only.
VmBackupFileChooser& fileChooserForTest() {
    // Built on first use and returned by reference, so that setBackupFileChooserForTest replaces
    // the very object that chooseFile calls.
    static VmBackupFileChooser chooser;
    return chooser;
}

QString chooseFile(bool forSaving) {
    if (fileChooserForTest()) return fileChooserForTest()(forSaving);
    // Without a content view the dialog simply has no parent window.
    QWidget* parent = mainContentView() ? mainContentView()->window() : nullptr;
    if (forSaving) {
        return QFileDialog::getSaveFileName(parent, kExportNodesTitle,
                                            QDir::home().filePath(QStringLiteral("nodes.vmbackup")),
                                            kFileFilter);
    }
    return QFileDialog::getOpenFileName(parent, kImportNodesTitle, QDir::homePath(), kFileFilter);
}

QString nodes(qint64 count) {
    // One gives "1 node"; zero and the rest take the plural, as in "0 nodes".
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" node") : QStringLiteral(" nodes"));
}

// The key derivation takes about half a second: in the background, with the
// panel kept open so a refusal (wrong passphrase, damaged file) shows in it.
// `call` runs in the background; `done` gets its message and toast text on
// the main thread.
struct Outcome {
    QString message;  // the core's refusal, empty on success
    QString toast;
};

void runWithPanel(VmPassphrasePopupView* panel, std::function<Outcome()> call,
                  std::function<void()> afterSuccess = {}) {
    panel->setBusy(true);
    showHud();
    // The panel may be deleted while the call runs; the QPointer then turns null, where a raw
    // pointer would dangle.
    QPointer<VmPassphrasePopupView> alive(panel);
    runInBackground([alive, call = std::move(call), afterSuccess = std::move(afterSuccess)] {
        Outcome outcome = call();
        runOnMainThread([alive, outcome, afterSuccess] {
            hideHud();
            // Comes before the check of the panel: the call has already taken effect, so its
            // follow-up is due even if the panel is gone.
            if (afterSuccess && outcome.message.isEmpty()) afterSuccess();
            if (!alive) return;
            alive->setBusy(false);
            if (!outcome.message.isEmpty()) {
                // The panel stays, no longer busy, so the user can confirm again with another
                // passphrase.
                alive->showError(outcome.message);
                return;
            }
            alive->removeSelf();
            showTip(outcome.toast);
        });
    });
}

VmPassphrasePopupView* showPassphrasePanel(VmPassphrasePopupView::Purpose purpose) {
    auto* panel = new VmPassphrasePopupView(purpose);
    // runWithPanel takes the panel down itself, through removeSelf, once the call has succeeded.
    panel->setAutoRemoveEnable(false);
    panel->showPopViewOn(mainContentView());
    return panel;
}

}  // namespace

VmPassphrasePopupView* exportNodesClick() {
    const QString path = chooseFile(true);
    if (path.isEmpty()) return nullptr;
    VmPassphrasePopupView* panel = showPassphrasePanel(VmPassphrasePopupView::Purpose::Export);
    panel->confirmBlock = [path](const QString& passphrase, VmPassphrasePopupView* popup) {
        // Path and passphrase are captured as copies, because this block has returned by the time
        // the background call reads them.
        runWithPanel(popup, [path, secret = passphrase.toStdString()] {
            const vmBridge::ExportNodesInfo done =
                vmBridge::ExportNodes(path.toStdString(), secret);
            return Outcome{QString::fromStdString(done.Msg),
                           QStringLiteral("Exported ") + nodes(done.Exported)};
        });
    };
    return panel;
}

VmPassphrasePopupView* importNodesClick() {
    const QString path = chooseFile(false);
    if (path.isEmpty()) return nullptr;
    VmPassphrasePopupView* panel = showPassphrasePanel(VmPassphrasePopupView::Purpose::Import);
    panel->confirmBlock = [path](const QString& passphrase, VmPassphrasePopupView* popup) {
        // After a successful import UpdateNodeTables is emitted, which also makes VmNodeHealth
        // read its outcomes again.
        runWithPanel(
            popup,
            [path, secret = passphrase.toStdString()] {
                const vmBridge::ImportNodesInfo done =
                    vmBridge::ImportNodes(path.toStdString(), secret);
                return Outcome{QString::fromStdString(done.Msg),
                               QStringLiteral("Imported ") + nodes(done.Added) +
                                   QStringLiteral(", skipped ") + QString::number(done.Skipped)};
            },
            [] { emit VmNotifications::shared()->UpdateNodeTables(); });
    };
    return panel;
}

void registerNodeBackupMenuItems() {
    addAppMenuItem(kExportNodesTitle, [] { exportNodesClick(); });
    addAppMenuItem(kImportNodesTitle, [] { importNodesClick(); });
}

void setBackupFileChooserForTest(VmBackupFileChooser chooser) {
    fileChooserForTest() = std::move(chooser);
}
