/*
 * Keeps the last known outcome per node and turns changes between two readings into notices. The
 * bridge runs the rounds; a poll timer asks it whether the round still runs and emits
 * NodeHealthChanged, which leads back into reload(). That method reads the stored outcomes,
 * compares them with the previous map, replaces the map and tells the rows through healthChanged.
 * Notices are armed only after the first finished round, so the order of steps in pollRound()
 * matters.
 */
#include "menu/VmNodeHealth.h"

#include <QCoreApplication>
#include <algorithm>
#include <climits>
#include <cstdint>

#include "kit/VmColor.h"
#include "kit/VmHealthNotice.h"
#include "kit/VmNotifications.h"

namespace {

constexpr int kPollMs = 500;  // how often a running round is looked at

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

VmNodeHealth* VmNodeHealth::shared() {
    static VmNodeHealth* health = new VmNodeHealth;  // lives as long as the process
    return health;
}

VmNodeHealth::VmNodeHealth() {
    pollTimer_.setInterval(kPollMs);
    connect(&pollTimer_, &QTimer::timeout, this, &VmNodeHealth::pollRound);
    connect(&roundTimer_, &QTimer::timeout, this, &VmNodeHealth::checkAllNodes);
    // A refresh from the node screen, a new or a removed node: their outcome is stored too.
    connect(VmHealthNotice::shared(), &VmHealthNotice::NodeHealthChanged, this,
            &VmNodeHealth::reload);
    connect(VmNotifications::shared(), &VmNotifications::UpdateNodeTables, this,
            &VmNodeHealth::reload);
}

void VmNodeHealth::startWatching() {
    // Read before any round starts, so that the rows have the stored outcomes to show meanwhile.
    reload();
    // The unique connection keeps a second call of startWatching() from connecting stop() twice.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &VmNodeHealth::stop, Qt::UniqueConnection);
    // Off: no round by itself, neither now nor later; "Check all nodes" still runs one.
    const int64_t minutes = vmBridge::GetHealthCheckMinutes();
    // With 5 minutes the timer below gets 300000 ms; from 35792 minutes on, the product exceeds
    // INT_MAX and is capped.
    if (minutes <= 0) return;
    // QTimer counts in int milliseconds; a longer interval is as good as never.
    roundTimer_.start(static_cast<int>(std::min<int64_t>(minutes * 60 * 1000, INT_MAX)));
    checkAllNodes();
}

void VmNodeHealth::checkAllNodes() {
    // When the bridge declines to start a round, nothing here changes: no signal and no polling.
    if (running_ || !vmBridge::StartHealthRound()) return;
    // Set before the signal, so that a slot asking isRunning() already gets true.
    running_ = true;
    emit runningChanged(true);
    pollTimer_.start();
}

void VmNodeHealth::stop() {
    // The round timer goes first so that it starts no further round; the closing pollRound() then
    // settles the state without waiting for the next tick.
    roundTimer_.stop();
    vmBridge::StopHealthRound();
    pollRound();
}

void VmNodeHealth::pollRound() {
    // Asked before the reload that the signal below triggers: if the round has ended by now, that
    // reload sees its final outcomes. Asked afterwards, a round ending in between would leave its
    // last results unread.
    const bool running = vmBridge::HealthRoundRunning();
    // While it runs, the nodes that answered show at once; the silent ones when it ends.
    emit VmHealthNotice::shared()->NodeHealthChanged();
    // Also covers stop() without a round of ours: running_ is false, so no end is announced.
    if (running || !running_) return;
    running_ = false;
    pollTimer_.stop();
    // Armed after the signal above, so the reload that closes the first round still compares
    // without sending notices.
    noticesArmed_ = true;
    emit runningChanged(false);
}

void VmNodeHealth::reload() {
    const std::vector<vmBridge::NodeModel> nodes = vmBridge::GetNodeList();
    std::map<std::string, vmBridge::NodeHealthInfo> fresh;
    for (vmBridge::NodeHealthInfo& info : vmBridge::GetNodeHealthList()) {
        // Unchecked nodes are left out, which is why healthOf() returns nothing for them.
        if (info.Checked) fresh.emplace(info.ManagerKey, std::move(info));
    }
    if (noticesArmed_ && noticeSink_) {
        for (const vmBridge::NodeModel& node : nodes) {
            auto before = health_.find(node.ManagerKey);
            auto now = fresh.find(node.ManagerKey);
            // A notice needs an outcome on both sides; a node just added or checked for the first
            // time gets none.
            if (before == health_.end() || now == fresh.end()) continue;
            // Going from reachable to unreachable sends one notice; the next reload finds
            // unreachable twice and stays silent.
            if (before->second.Reachable == now->second.Reachable) continue;
            const QString name = qs(node.NodeName);
            if (now->second.Reachable) {
                noticeSink_(QStringLiteral("%1 answers again").arg(name),
                            QStringLiteral("The node %1 (%2) is reachable again.")
                                .arg(name, qs(node.NodeIp)));
            } else {
                noticeSink_(QStringLiteral("%1 does not answer").arg(name),
                            QStringLiteral("The node %1 (%2) is unreachable: %3")
                                .arg(name, qs(node.NodeIp), plainError(now->second.Error)));
            }
        }
    }
    // Replaced only after the loop, which needs the previous outcomes, and before the signal,
    // whose slots read the new ones through healthOf().
    health_ = std::move(fresh);
    emit healthChanged();
}

std::optional<vmBridge::NodeHealthInfo> VmNodeHealth::healthOf(
    const std::string& managerKey) const {
    auto found = health_.find(managerKey);
    if (found == health_.end()) return std::nullopt;
    // A copy, so it stays valid when the next reload replaces the map.
    return found->second;
}

QColor VmNodeHealth::dotColor(const std::optional<vmBridge::NodeHealthInfo>& health) {
    if (!health) return colorWithHexColorString("666666");
    return colorWithHexColorString(health->Reachable ? "24C875" : "FF3366");
}

QString VmNodeHealth::toolTip(const std::optional<vmBridge::NodeHealthInfo>& health) {
    if (!health) return QStringLiteral("Not checked yet");
    QString text = QStringLiteral("Last checked at %1").arg(qs(health->CheckedAt));
    if (!health->Reachable) text += QStringLiteral("\n") + plainError(health->Error);
    return text;
}

QString VmNodeHealth::plainError(const std::string& error) {
    const QString text = qs(error).trimmed();
    const QString lower = text.toLower();
    // The first match wins, so the order counts: a text with both "timeout" and "closed" is
    // reported as a timeout. Matching uses the lower-case copy, so "Connection Refused" is found
    // too, while the fallback at the end shows the text in its own case.
    if (lower.contains(QStringLiteral("timeout")) || lower.contains(QStringLiteral("timed out")))
        return QStringLiteral("The server did not answer in time.");
    if (lower.contains(QStringLiteral("refused")))
        return QStringLiteral("The server refused the connection: is its watchdog running?");
    if (lower.contains(QStringLiteral("eof")) || lower.contains(QStringLiteral("reset by peer")) ||
        lower.contains(QStringLiteral("closed")))
        return QStringLiteral("The server closed the connection before it answered.");
    if (lower.contains(QStringLiteral("unreachable")) || lower.contains(QStringLiteral("no route")))
        return QStringLiteral("The server cannot be reached from this network.");
    // Anything else is the server's own answer or a garbled one: shown as it came.
    return text.isEmpty() ? QStringLiteral("The server did not answer.")
                          : QStringLiteral("The server answered: %1").arg(text);
}

void VmNodeHealth::setNoticeSink(std::function<void(const QString&, const QString&)> sink) {
    // An empty function turns notices off, since reload() tests the sink before using it.
    noticeSink_ = std::move(sink);
}
