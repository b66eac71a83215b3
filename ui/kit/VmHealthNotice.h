// Posted when the stored outcome of node checks changed (a round went on, a refresh ended):
// the screens that show node health read it again. Kept apart from the application-wide
// notifications, which are the ones the screens of the specification exchange. Main thread.
#pragma once

#include <QObject>

class VmHealthNotice : public QObject {
    Q_OBJECT
  public:
    static VmHealthNotice* shared();

  signals:
    void NodeHealthChanged();

  private:
    VmHealthNotice() = default;
};
