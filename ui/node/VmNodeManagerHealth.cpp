// The node screen's status row following the stored outcome of the node's last check.
#include "bridge/VelmoraHealth.h"
#include "kit/VmDefaultButton.h"
#include "node/VmNodeManagerView.h"
#include "node/VmNodeMixView.h"

void VmNodeManagerView::showStoredHealth() {
    // A refresh in flight shows its own answer when it comes.
    if (!node_ || mixStatusView_->actBtn()->isBusy()) return;
    for (const vmBridge::NodeHealthInfo& health : vmBridge::GetNodeHealthList()) {
        if (health.ManagerKey != node_->ManagerKey || !health.Checked) continue;
        std::string shown = health.CheckedAt + (health.Reachable ? "+" : "-") + health.Error;
        if (shown == shownHealth_) return;
        shownHealth_ = std::move(shown);
        // As a refresh answer shows it: the node answered, or the reason it did not.
        updateMixView(mixStatusView_, health.Reachable, QString::fromStdString(health.Error));
        return;
    }
}
