// Health of every node at a glance: rounds of checks run by the core in the background (at
// start, every few minutes as the user set, and on demand), the outcome of each node's last
// check for the side menu's rows, and a desktop notice when a node stops or starts answering.
// Main thread only; the window never waits for a round.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "bridge/VelmoraBridge.h"
#include "bridge/VelmoraHealth.h"

class VmNodeHealth : public QObject {
    Q_OBJECT
  public:
    static VmNodeHealth* shared();

    // Starts a round now and then one every interval the user set (none when off), and gives
    // up the running round when the application quits. The dots show the stored outcomes
    // until the first round ends.
    void startWatching();
    // Starts a round unless one runs already ("Check all nodes").
    void checkAllNodes();
    // Gives up the running round at once (quit).
    void stop();
    bool isRunning() const { return running_; }

    // The outcome of the node's last check; none when it was never checked.
    std::optional<vmBridge::NodeHealthInfo> healthOf(const std::string& managerKey) const;

    // The row dot: green when the node answered (which the check stored as active), red when
    // it did not, grey when it was never checked. Not the row's own record, which the side
    // menu reads again only when nodes are added, renamed or removed.
    static QColor dotColor(const std::optional<vmBridge::NodeHealthInfo>& health);
    // The hover text: when the node was last checked and why it did not answer.
    static QString toolTip(const std::optional<vmBridge::NodeHealthInfo>& health);
    // A check's error text as a person reads it.
    static QString plainError(const std::string& error);

    // Shows a notice on the desktop (the program sets it to the tray or the notification
    // service); tests set their own.
    void setNoticeSink(std::function<void(const QString& title, const QString& body)> sink);

  signals:
    // The stored outcomes were read again.
    void healthChanged();
    // A round started or ended.
    void runningChanged(bool running);

  private:
    VmNodeHealth();
    // Reads the stored outcomes again; once the first round after start has ended, a node
    // that went from answering to silent or back gets one notice.
    void reload();
    void pollRound();

    std::map<std::string, vmBridge::NodeHealthInfo> health_;  // by server key text
    bool running_ = false;
    bool noticesArmed_ = false;  // no notice for what the first round after start finds
    QTimer roundTimer_;          // the next automatic round
    QTimer pollTimer_;           // watches the running round
    std::function<void(const QString&, const QString&)> noticeSink_;
};
