/*
 * Draws one node row from a stored copy of its model, with the health looked up separately by the
 * node's ManagerKey. setModel is the one path that restores the plain look: hover only adds an
 * underline on top, and both mouse type 4 and remove() undo it by setting the same model again.
 * Health changes arrive by signal and touch just the dot, the tooltip and the accessible
 * description, so a hover underline survives them.
 */
#include "menu/VmNodeCell.h"

#include <QPainter>

#include "kit/VmColor.h"
#include "kit/VmElidedLabel.h"
#include "kit/VmFont.h"
#include "kit/VmKeyboardAccess.h"
#include "kit/VmNotifications.h"
#include "kit/VmViewExtensions.h"
#include "menu/VmNodeHealth.h"
#include "menu/VmTableView.h"

namespace {

// A round dot of one colour, the "dotColor" property.
class VmHealthDot : public QWidget {
  public:
    explicit VmHealthDot(QWidget* parent) : QWidget(parent) {
        // Mouse events pass through the dot to the row beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColor(const QColor& color) {
        // Each health reload calls this for every row, so an unchanged colour must not cost a
        // repaint. Before the first call the property is unset and reads as an invalid colour,
        // which differs from any real one.
        if (property("dotColor").value<QColor>() == color) return;
        setProperty("dotColor", color);
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(property("dotColor").value<QColor>());
        painter.drawEllipse(rect());
    }
};

}  // namespace

const QString& VmNodeCell::identifier() {
    static const QString name = QStringLiteral("VmNodeCell");
    return name;
}

VmNodeCell::VmNodeCell(QWidget* parent)
    : QWidget(parent),
      nodeLabel_(new VmElidedLabel(
          attributedText(QStringLiteral("node"), thinFontWithSize(16), Qt::white), this)),
      healthDot_(new VmHealthDot(this)) {
    setObjectName(identifier());
    // The tag that VmTableView::makeViewWithIdentifier compares when it looks for a view to reuse.
    VmTableView::setIdentifier(this, identifier());
    nodeLabel_->setObjectName(QStringLiteral("nodeLabel"));
    // Type 3 adds the underline; type 4 sets the stored model again, which rebuilds the text
    // without it.
    addMouseMonitor(this, [this](int type, QWidget*) {
        if (type == 3) addUnderline();
        if (type == 4) setModel(model_);
    });
    connect(VmNotifications::shared(), &VmNotifications::CellShouldCancelHighlighted, this,
            &VmNodeCell::remove);
    healthDot_->setObjectName(QStringLiteral("healthDot"));
    connect(VmNodeHealth::shared(), &VmNodeHealth::healthChanged, this, &VmNodeCell::showHealth);
}

void VmNodeCell::showHealth() {
    const auto health = VmNodeHealth::shared()->healthOf(model_.ManagerKey);
    // The cast holds because the constructor creates healthDot_ as a VmHealthDot; the header knows
    // it only as a QWidget, since the class is local here.
    static_cast<VmHealthDot*>(healthDot_)->setColor(VmNodeHealth::dotColor(health));
    setToolTip(VmNodeHealth::toolTip(health));
    // A screen reader hears the row's health as the description of its name.
    setAccessibleDescription(toolTip());
}

void VmNodeCell::setModel(const vmBridge::NodeModel& node) {
    // The argument may be model_ itself, as when remove() calls this, so model_ must not be
    // cleared before node has been read.
    model_ = node;
    const QString name = QString::fromStdString(node.NodeName);
    nodeLabel_->setAttributedText(node.IsSelected ? getSelectedAttributeWithString(name)
                                                  : getDefaultAttributeWithString(name));
    vm_setAccessible(this, name, QAccessible::ListItem);
    vm_setAccessibleSelected(this, node.IsSelected);
    showHealth();
}

void VmNodeCell::addUnderline() {
    // This is a copy of the label's text: the underline shows only once it is set back below.
    VmAttributedString underlined = nodeLabel_->attributedText();
    VmTextAttributes underline;
    underline.underline = true;
    underlined.addAttributes(0, underlined.length(), underline);
    nodeLabel_->setAttributedText(underlined);
}

void VmNodeCell::remove() {
    // Every row hears of every scroll; only an underlined one has anything to drop.
    if (nodeLabel_->isUnderlined()) setModel(model_);
}

VmAttributedString VmNodeCell::getDefaultAttributeWithString(const QString& text) {
    return attributedText(text, thinFontWithSize(16), Qt::white);
}

VmAttributedString VmNodeCell::getSelectedAttributeWithString(const QString& text) {
    return attributedText(text, defaultFontWithSize(18), defaultPurpleColor());
}

void VmNodeCell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The name is centred in height and keeps 20 pixels free on both sides: a row 41 high puts it
    // at y = 8. A row narrower than 40 gets width 0, not a negative one. The dot spans x 7 to 15,
    // which leaves 5 pixels before the name.
    nodeLabel_->setGeometry(20, (height() - 25) / 2, std::max(0, width() - 40), 25);
    // In the margin before the name, so that the name keeps its place.
    healthDot_->setGeometry(7, (height() - 8) / 2, 8, 8);
}
