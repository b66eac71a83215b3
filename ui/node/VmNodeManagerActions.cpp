// The node screen's actions. Calls that talk to the server run on a worker thread and never
// touch a view there; their answers are applied on the main thread half a second later, and
// only while the screen still exists.
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <cmath>

#include "kit/VmDefaultButton.h"
#include "kit/VmElidedLabel.h"
#include "kit/VmFont.h"
#include "kit/VmHealthNotice.h"
#include "kit/VmNotifications.h"
#include "kit/VmShared.h"
#include "kit/VmStrings.h"
#include "node/VmNodeManagerView.h"
#include "node/VmNodeMixView.h"
#include "popups/VmMessagePanels.h"
#include "popups/VmPopupShow.h"
#include "sharedTexts.h"
#include "shell/VmHomeContainerView.h"

namespace {

constexpr double kAnswerDelay = 0.5;

const QString kNoticeTitle = QStringLiteral("Notice");

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// False (after showing the network panel) when the computer has no route to the internet.
bool reachableOrExplain() {
    if (vmBridge::isNetworkReachable()) return true;
    showNetworkErrorPopup();
    return false;
}

// Deletes the node from this computer and tells the side menu.
void forgetNode(const std::string& managerKey) {
    vmBridge::DeleteNodeByKeyAndAutoSelect(managerKey);
    showTip(QString::fromUtf8(vmTexts::kRemoved));
    emit VmNotifications::shared()->UpdateNodeTables();
}

// The screen (when it still shows that node) also moves on to the next node; a removal
// finishing after its screen was replaced still deletes the node.
void removeNodeLocally(const std::string& managerKey, QPointer<VmNodeManagerView> screen) {
    if (screen && screen->node() && screen->node()->ManagerKey == managerKey) {
        screen->removeSuccess();
    } else {
        forgetNode(managerKey);
    }
}

// After the network panel of a failed removal closes, the user may still drop the node from
// this computer, so that a dead server does not stay in the list for ever.
void offerLocalRemoval(const std::string& managerKey, QPointer<VmNodeManagerView> screen) {
    VmNetWorkView* panel = showNetworkErrorPopup();
    auto offer = [managerKey, screen] {
        // A decision: a stray click elsewhere must not silently drop the offer.
        showDecisionPopup(kNoticeTitle,
                          QStringLiteral("The server cannot be reached. Remove it from this list "
                                         "anyway? The server software stays on the server."),
                          [managerKey, screen] { removeNodeLocally(managerKey, screen); });
    };
    if (!panel) return;
    // Queued on the application: the panel itself is deleted right after it has left.
    QObject::connect(panel, &PopView::removed, qApp, offer, Qt::QueuedConnection);
}

}  // namespace

void VmNodeManagerView::refreshClick(VmDefaultButton* button) {
    if (!reachableOrExplain() || !node_ || !button) return;
    // One refresh at a time: a second request waits for the answer of the first.
    if (button->isBusy()) {
        refreshQueued_ = true;
        return;
    }
    button->showHUD();
    const std::string managerKey = node_->ManagerKey;
    QPointer<VmNodeManagerView> self(this);
    QPointer<VmDefaultButton> busyButton(button);
    runInBackground([self, busyButton, managerKey] {
        const vmBridge::RefereshInfo answer =
            vmBridge::RefreshVpnServer_NotAllowInMainThread(managerKey);
        runOnMainAfter(kAnswerDelay, [self, busyButton, managerKey, answer] {
            if (busyButton) busyButton->hideHUD();
            if (!self) return;
            // An answer about a node this screen no longer shows is dropped.
            if (self->node_ && self->node_->ManagerKey == managerKey) {
                self->applyRefreshAnswer(answer);
            }
            if (self->refreshQueued_ && busyButton) {
                self->refreshQueued_ = false;
                self->refreshClick(busyButton);
            }
        });
    });
}

void VmNodeManagerView::applyRefreshAnswer(const vmBridge::RefereshInfo& answer) {
    updateMixView(mixStatusView_, answer.status, qs(answer.Msg));
    // A server that did not answer says nothing about its permission: keep what is known.
    if (answer.status) {
        node_->Public = answer.Public;
        mixPermissionView_->setStatusPublic(answer.Public);
    }
    if (answer.success) {
        node_->UpdateTime = answer.updateTime;
        updateLabel_->setText(QString::fromUtf8(vmTexts::kLastRefreshedAt) + qs(answer.updateTime));
        layoutContent();
    }
    // The refresh kept its outcome as the node's health: the side menu's dot follows.
    emit VmHealthNotice::shared()->NodeHealthChanged();
}

void VmNodeManagerView::renameClick() {
    if (!reachableOrExplain() || !node_) return;
    QPointer<VmNodeManagerView> self(this);
    showRenamePopup(qs(node_->ManagerKey), qs(node_->NodeName), [self](const QString& newName) {
        emit VmNotifications::shared()->UpdateNodeTables();
        if (!self || !self->node_) return;
        self->node_->NodeName = newName.toStdString();
        self->nodeNameLabel_->setAttributedText(
            attributedText(newName, middleBoldFontWithSize(14), Qt::white));
    });
}

void VmNodeManagerView::removeClick() {
    if (!node_) return;
    // No reachability check: the confirmation comes first, the uninstall reports the network.
    QPointer<VmNodeManagerView> self(this);
    showNoticePopup(kNoticeTitle, QString::fromUtf8(vmTexts::kConfirmRemove), [self] {
        if (!self || !self->node_) return;
        showHud();
        const std::string managerKey = self->node_->ManagerKey;
        runInBackground([self, managerKey] {
            const vmBridge::KeyInfo answer = vmBridge::UninstallVpnServerAndSelf(managerKey);
            runOnMainAfter(kAnswerDelay, [self, managerKey, answer] {
                hideHud();
                // Only a network failure keeps the node; a server-side
                // failure of the uninstall still removes it here.
                if (answer.networkError) {
                    offerLocalRemoval(managerKey, self);
                } else {
                    removeNodeLocally(managerKey, self);
                }
            });
        });
    });
}

void VmNodeManagerView::removeSuccess() {
    if (!node_) return;
    forgetNode(node_->ManagerKey);
    node_ = vmBridge::GetSelectedNode();
    if (node_) {
        configureModel();
    } else {
        showStartScreen();
    }
}

void VmNodeManagerView::resetClick() {
    if (!reachableOrExplain() || !node_) return;
    QPointer<VmNodeManagerView> self(this);
    showNoticePopup(kNoticeTitle, QString::fromUtf8(vmTexts::kConfirmResetKey), [self] {
        if (!self || !self->node_) return;
        const bool isPublic = self->node_->Public;
        self->runKeyAction(
            [isPublic](const std::string& managerKey) {
                return vmBridge::ResetVpnServerConnectKey(managerKey, isPublic);
            },
            [](VmNodeManagerView* screen, const vmBridge::KeyInfo& answer) {
                screen->applyResetAnswer(answer);
            });
    });
}

void VmNodeManagerView::applyResetAnswer(const vmBridge::KeyInfo& answer) {
    const bool success = answer.Msg.empty();
    if (success) {
        node_->NodeKey = answer.Nodekey;
        showNodeKey(qs(answer.Nodekey));
        showTip(QString::fromUtf8(vmTexts::kKeyReset));
        refreshClick(mixStatusView_->actBtn());
    }
    updateMixView(mixKeyView_, success, qs(answer.Msg));
}

void VmNodeManagerView::changePermiss() {
    if (!reachableOrExplain() || !node_) return;
    const bool wasPublic = mixPermissionView_->statusPublic();
    QPointer<VmNodeManagerView> self(this);
    showNoticePopup(
        kNoticeTitle,
        wasPublic ? QString::fromUtf8(vmTexts::kConfirmMakePrivate)
                  : QString::fromUtf8(vmTexts::kConfirmMakePublic),
        [self, wasPublic] {
            if (!self || !self->node_) return;
            self->runKeyAction(
                [wasPublic](const std::string& managerKey) {
                    return vmBridge::ChangePermission(managerKey, !wasPublic);
                },
                [wasPublic](VmNodeManagerView* screen, const vmBridge::KeyInfo& answer) {
                    screen->applyPermissionAnswer(wasPublic, answer);
                });
        });
}

void VmNodeManagerView::applyPermissionAnswer(bool wasPublic, const vmBridge::KeyInfo& answer) {
    const bool success = answer.Msg.empty();
    if (success) {
        mixPermissionView_->setStatusPublic(!wasPublic);
        showTip(wasPublic ? QString::fromUtf8(vmTexts::kChangedToPrivate)
                          : QString::fromUtf8(vmTexts::kChangedToPublic));
        refreshClick(mixStatusView_->actBtn());
    }
    if (!answer.Nodekey.empty()) {
        node_->NodeKey = answer.Nodekey;
        showNodeKey(qs(answer.Nodekey));
    }
    updateMixView(mixPermissionView_, success, qs(answer.Msg));
}

void VmNodeManagerView::shareClick() {
    if (node_) showSharePopup(qs(node_->NodeKey));
}

void VmNodeManagerView::runKeyAction(
    std::function<vmBridge::KeyInfo(const std::string& managerKey)> call,
    std::function<void(VmNodeManagerView*, const vmBridge::KeyInfo&)> apply) {
    showHud();
    const std::string managerKey = node_->ManagerKey;
    QPointer<VmNodeManagerView> self(this);
    runInBackground([self, managerKey, call = std::move(call), apply = std::move(apply)] {
        const vmBridge::KeyInfo answer = call(managerKey);
        runOnMainAfter(kAnswerDelay, [self, managerKey, answer, apply] {
            hideHud();
            if (answer.networkError) {
                showNetworkErrorPopup();
                return;
            }
            if (self && self->node_ && self->node_->ManagerKey == managerKey) apply(self, answer);
        });
    });
}

void VmNodeManagerView::updateMixView(VmNodeMixView* row, bool status, const QString& message) {
    const QString text = QStringLiteral("%1(%2)").arg(VmNodeMixView::connectionWarning(), message);
    const qreal textHeight = getHeightWithStr(text, 399, 10);
    row->updateEnable(status);
    row->updateAlertViewStatus(status, text, textHeight);
    updateView(row, status, textHeight);
}

void VmNodeManagerView::updateView(VmNodeMixView* row, bool status, qreal textHeight) {
    row->setRowHeight(status ? VmNodeMixView::kRowHeight
                             : VmNodeMixView::kRowHeight + static_cast<int>(std::ceil(textHeight)));
}
