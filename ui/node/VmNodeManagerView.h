// The node screen: the selected node's name, status, address, creation time, connection key
// and permission, with every per-node action. Server actions follow one pattern: the
// reachability check, a confirmation for destructive ones, the busy overlay, the core call on
// a worker thread and its result applied on the main thread half a second later.
#pragma once

#include <functional>
#include <optional>

#include "bridge/VelmoraBridge.h"
#include "kit/VmFlipView.h"

class QLabel;
class VmDefaultButton;
class VmElidedLabel;
class VmImageButton;
class VmImageView;
class VmNodeMixView;
class VmPasteView;
class VmRoundedView;

class VmNodeManagerView : public VmFlipView {
    Q_OBJECT
  public:
    // Reads the selected node, builds the views and fills them in (which starts a refresh).
    explicit VmNodeManagerView(QWidget* parent = nullptr);

    // Fills every text from the node and starts a refresh; nothing without a node.
    void configureModel();

    void renameClick();
    void removeClick();
    void refreshClick(VmDefaultButton* button);
    void resetClick();
    void changePermiss();
    void shareClick();
    // After the server software was removed (or the user chose to forget an unreachable
    // server): deletes the node here and shows the next selected node or the start screen.
    void removeSuccess();
    // After the node database changed elsewhere: the next selected node's screen or the start
    // screen when the shown node is gone or no longer selected, else its new name, permission
    // and key.
    void followStore();

    // Shows or hides a row's warning line with the connection warning and the message.
    void updateMixView(VmNodeMixView* row, bool status, const QString& message);
    // The row's height: its own when the status is good, else grown by the text height.
    void updateView(VmNodeMixView* row, bool status, qreal textHeight);

    const std::optional<vmBridge::NodeModel>& node() const { return node_; }

    VmRoundedView* bgView() const { return bgView_; }
    VmElidedLabel* nodeNameLabel() const { return nodeNameLabel_; }
    VmImageButton* renameBtn() const { return renameBtn_; }
    VmImageView* renameView() const { return renameView_; }
    VmImageButton* removeBtn() const { return removeBtn_; }
    VmImageView* removeView() const { return removeView_; }
    VmNodeMixView* mixStatusView() const { return mixStatusView_; }
    QLabel* updateLabel() const { return updateLabel_; }
    QWidget* infoBg() const { return infoBg_; }
    QLabel* infoTitleLabel() const { return infoTitleLabel_; }
    QLabel* ipLabel() const { return ipLabel_; }
    QLabel* creatLabel() const { return creatLabel_; }
    QWidget* keyBg() const { return keyBg_; }
    VmNodeMixView* mixKeyView() const { return mixKeyView_; }
    VmNodeMixView* mixPermissionView() const { return mixPermissionView_; }
    VmPasteView* vmKeyInfoView() const { return vmKeyInfoView_; }
    VmDefaultButton* shareBtn() const { return shareBtn_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct Frames;
    Frames framesForWidth(int width) const;
    void layoutContent();
    void buildCardHeader();
    void buildInformation();
    void buildKeyArea();
    void showNodeKey(const QString& key);
    // Runs a confirmed server action: busy overlay, the call on a worker, the answer on the
    // main thread 0.5 s after it returns (while this screen still exists).
    void runKeyAction(std::function<vmBridge::KeyInfo(const std::string& managerKey)> call,
                      std::function<void(VmNodeManagerView*, const vmBridge::KeyInfo&)> apply);
    void applyRefreshAnswer(const vmBridge::RefereshInfo& answer);
    // The stored outcome of the node's last check (a round's or a refresh's), in the status
    // row, so that the row and the side menu's dot say the same.
    void showStoredHealth();
    void applyResetAnswer(const vmBridge::KeyInfo& answer);
    void applyPermissionAnswer(bool wasPublic, const vmBridge::KeyInfo& answer);

    std::string shownHealth_;                  // the last check shown by showStoredHealth
    VmRoundedView* bgView_;                    // child, the card
    VmElidedLabel* nodeNameLabel_;             // child of bgView_
    VmImageButton* renameBtn_;                 // child of bgView_
    VmImageView* renameView_;                  // child; over the card, which would clip it
    VmImageButton* removeBtn_;                 // child of bgView_
    VmImageView* removeView_;                  // child; over the card
    VmNodeMixView* mixStatusView_;             // child of bgView_
    QLabel* updateLabel_;                      // child of bgView_
    QWidget* infoBg_;                          // child of bgView_
    QLabel* infoTitleLabel_;                   // child of infoBg_
    QLabel* ipLabel_;                          // child of infoBg_
    QLabel* creatLabel_;                       // child of infoBg_
    QWidget* keyBg_;                           // child of bgView_
    VmNodeMixView* mixKeyView_;                // child of keyBg_
    VmNodeMixView* mixPermissionView_;         // child of keyBg_
    VmPasteView* vmKeyInfoView_;               // child of keyBg_
    VmDefaultButton* shareBtn_;                // child of bgView_
    std::optional<vmBridge::NodeModel> node_;  // this screen's own copy
    bool refreshQueued_ = false;               // a refresh was asked for while one ran
};
