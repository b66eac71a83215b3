// One running copy per user: a later launch asks the running copy, through a local socket
// only the user can reach, to bring its window to the front, and then ends. The request
// carries the X server's time of the launch (0 off X11), which the desktop wants before it
// lets the running copy take the focus.
#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

class VmSingleInstance : public QObject {
    Q_OBJECT
  public:
    // The socket in the user's runtime folder.
    static QString defaultSocketPath();

    explicit VmSingleInstance(const QString& socketPath = defaultSocketPath(),
                              QObject* parent = nullptr);
    // A listening copy removes its socket file.
    ~VmSingleInstance() override;

    // True when another copy runs and was asked to come to the front: this copy should end.
    bool activateRunningInstance();
    // Starts answering later launches; false when the socket cannot be made.
    bool listen();

  signals:
    // A later launch asked for the window; `launchTime` is its X server time, 0 when unknown.
    void activationRequested(quint32 launchTime);

  private:
    class Client;

    QString socketPath_;
    int listenFd_ = -1;                          // once listening
    QSocketNotifier* listenNotifier_ = nullptr;  // child, on listenFd_
};
