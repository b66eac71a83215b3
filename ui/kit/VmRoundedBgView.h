// A rounded panel with a close button 5 from its top and right edges.
#pragma once

#include <functional>

#include "kit/VmRoundedView.h"

class VmImageButton;

class VmRoundedBgView : public VmRoundedView {
    Q_OBJECT
  public:
    // Both top corners rounded with radius 15.
    explicit VmRoundedBgView(QWidget* parent = nullptr);
    VmRoundedBgView(unsigned corner, qreal radius, QWidget* parent = nullptr);

    // The close button's picture, by name.
    void setImage(const QString& imageName);
    QString image() const;
    VmImageButton* cancelBtn() const { return cancelBtn_; }

    // Called on a click of the close button, when set.
    std::function<void()> cancelBlock;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    VmImageButton* cancelBtn_;  // child
};
