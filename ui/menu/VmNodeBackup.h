// Export and import of the nodes from the window: the system file dialog, the
// passphrase panel, the call in the background under the busy overlay, and a
// toast with the counts. Main thread only.
#pragma once

#include <QString>
#include <functional>

class VmPassphrasePopupView;

// The items' titles, in the application menu and the side menu alike.
inline const QString kExportNodesTitle = QStringLiteral("Export nodes\u2026");
inline const QString kImportNodesTitle = QStringLiteral("Import nodes\u2026");

// Each asks for the file, then shows the passphrase panel (null when the
// dialog was cancelled).
VmPassphrasePopupView* exportNodesClick();
VmPassphrasePopupView* importNodesClick();

// Adds both to the application menu.
void registerNodeBackupMenuItems();

// Tests answer the file dialog instead of the user: the chosen path, or an
// empty one for Cancel. An empty function restores the system dialog.
using VmBackupFileChooser = std::function<QString(bool forSaving)>;
void setBackupFileChooserForTest(VmBackupFileChooser chooser);
