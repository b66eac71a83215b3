// The four application-wide notifications, as signals of one process-wide object.
// Post with `emit VmNotifications::shared()->UpdateNodeTables();`; main thread only.
#pragma once

#include <QObject>

class VmNotifications : public QObject {
    Q_OBJECT
  public:
    static VmNotifications* shared();

  signals:
    // The side menu reloads its node list.
    void UpdateNodeTables();
    // The node database changed, maybe by another program (the command-line client, a
    // second copy): what shows stored nodes reads them again.
    void NodeStoreChanged();
    // Node rows drop their hover underline.
    void CellShouldCancelHighlighted();
    // The update badge becomes visible.
    void ShowUpdateImg();
    // The update window closes.
    void dismissUpdateWindow();

  private:
    VmNotifications() = default;
};
