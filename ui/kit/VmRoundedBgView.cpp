/*
 * Adds a close button to the rounded panel, forwards its clicks to cancelBlock and places it again
 * on each resize.
 */
#include "kit/VmRoundedBgView.h"

#include "kit/VmButtons.h"

VmRoundedBgView::VmRoundedBgView(QWidget* parent)
    : VmRoundedBgView(kTopLeft | kTopRight, 15, parent) {}

VmRoundedBgView::VmRoundedBgView(unsigned corner, qreal radius, QWidget* parent)
    : VmRoundedView(corner, radius, parent),
      cancelBtn_(defaultCancelButton(
          [this] {
              // Looked up at each click, so the owner may set or replace it after construction.
              if (cancelBlock) cancelBlock();
          },
          this)) {}

void VmRoundedBgView::setImage(const QString& imageName) {
    cancelBtn_->setImageName(imageName);
}

QString VmRoundedBgView::image() const {
    return cancelBtn_->imageName();
}

void VmRoundedBgView::resizeEvent(QResizeEvent* event) {
    VmRoundedView::resizeEvent(event);
    cancelBtn_->setGeometry(width() - 5 - 34, 5, 34, 34);
    // Siblings added since the last resize would otherwise lie above the button.
    cancelBtn_->raise();
}
