// The add-outcome screen: the server answered; the user names the node, picks its permission
// and stores it with "Confirm".
#pragma once

#include <QWidget>

#include "bridge/VelmoraBridge.h"

class QLabel;
class VmDefaultButton;
class VmImageView;
class VmRoundedView;
class VmTextField;
class VmToggleBtnView;

class AddedSucceedView : public QWidget {
    Q_OBJECT
  public:
    explicit AddedSucceedView(QWidget* parent = nullptr);

    // The node prepared by step 3 (server key, connection key and address).
    void setNode(const vmBridge::NodeModel& node);
    const vmBridge::NodeModel& node() const { return node_; }
    // The "Confirm" action: AddServer in the background behind the busy overlay, then the node
    // screen, the name-taken warning or a tip.
    void confirmAction();
    // Shows the name-taken warning; it stays until the screen goes away.
    void showAlertView();

    VmTextField* nameInputingField() const { return nameInputingField_; }
    VmToggleBtnView* toggle() const { return toggle_; }
    QWidget* alertView() const { return alertView_; }
    VmDefaultButton* confirmBtn() const { return confirmBtn_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {540, heightForWidth(540)}; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Places the card's parts for this card width and answers the card's height.
    int layoutCard(int cardWidth, bool apply) const;

    vmBridge::NodeModel node_;
    VmRoundedView* card_;             // child
    VmImageView* mark_;               // child of card_
    QLabel* heading_;                 // child of card_
    QWidget* nameRow_;                // child of card_
    QLabel* nameLabel_;               // child of nameRow_
    VmTextField* nameInputingField_;  // child of nameRow_
    QWidget* alertView_;              // child of card_
    QLabel* permissionLabel_;         // child of card_
    VmToggleBtnView* toggle_;         // child of card_
    QLabel* hintLabel_;               // child of card_
    QWidget* privateNote_;            // child of card_
    QWidget* publicNote_;             // child of card_
    VmDefaultButton* confirmBtn_;     // child of card_
};
