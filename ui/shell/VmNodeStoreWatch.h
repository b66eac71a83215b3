// Notices writes to the node database made outside the window (the command-line client, a
// second copy of the program) and announces them with VmNotifications::NodeStoreChanged.
#pragma once

#include <QObject>
#include <QTimer>
#include <string>

class VmNodeStoreWatch : public QObject {
    Q_OBJECT
  public:
    static constexpr int kIntervalMs = 1000;

    explicit VmNodeStoreWatch(QObject* parent = nullptr);

  private:
    void check();
    void compare(const std::string& version);

    QTimer timer_;
    std::string lastVersion_;  // main thread only
    bool checking_ = false;    // a read runs on a worker; main thread only
};
