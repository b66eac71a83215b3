// One row of the side menu's node list: the node's name, purple when it is the selected
// node, underlined while the mouse is over the row, and a dot with the node's health.
#pragma once

#include <QWidget>

#include "bridge/VelmoraBridge.h"
#include "kit/VmAttributedString.h"

class VmElidedLabel;

class VmNodeCell : public QWidget {
    Q_OBJECT
  public:
    static const QString& identifier();  // "VmNodeCell"

    explicit VmNodeCell(QWidget* parent = nullptr);

    // Shows the node's name in the selected or the normal style, without underline.
    void setModel(const vmBridge::NodeModel& node);
    const vmBridge::NodeModel& model() const { return model_; }
    // Underlines the name as it is drawn now, keeping its colour and font.
    void addUnderline();
    // Drops a hover underline ("CellShouldCancelHighlighted").
    void remove();

    static VmAttributedString getDefaultAttributeWithString(const QString& text);
    static VmAttributedString getSelectedAttributeWithString(const QString& text);

    VmElidedLabel* nodeLabel() const { return nodeLabel_; }
    // The health dot; its colour and the row's hover text follow the node's last check.
    QWidget* healthDot() const { return healthDot_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void showHealth();

    vmBridge::NodeModel model_;
    VmElidedLabel* nodeLabel_;  // child
    QWidget* healthDot_;        // child
};
