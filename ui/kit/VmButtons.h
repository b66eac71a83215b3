// Picture buttons and the button helpers every screen uses.
#pragma once

#include <QAbstractButton>
#include <functional>

#include "kit/VmImage.h"

// A button showing a named picture, optionally with a thin border.
class VmImageButton : public QAbstractButton {
    Q_OBJECT
  public:
    explicit VmImageButton(const QString& imageName = {}, QWidget* parent = nullptr);

    void setImageName(const QString& name);
    QString imageName() const { return imageName_; }
    void setImageScaling(VmImageView::Scaling scaling);
    void setBordered(bool bordered);
    bool isBordered() const { return bordered_; }
    // A double click counts as one click.
    void setIgnoresMultiClick(bool ignores) { ignoresMultiClick_ = ignores; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    QString imageName_;
    VmImageView::Scaling scaling_ = VmImageView::Scaling::Stretch;
    bool bordered_ = false;
    bool ignoresMultiClick_ = false;
};

// A picture button that shows the pointing-hand cursor while the mouse is over it.
class VmPointBtn : public VmImageButton {
    Q_OBJECT
  public:
    explicit VmPointBtn(const QString& imageName = {}, QWidget* parent = nullptr);
};

// Makes a click call the callback with the button; a later callback replaces an earlier one.
void addClickBlock(QAbstractButton* button, std::function<void(QAbstractButton*)> callback);
// An invisible button laid over the whole of `over` to catch clicks on a composite control.
QAbstractButton* coverBtn(QWidget* over);
// A 34 × 34 close button showing "icon_customView_cancel"; a click calls the callback.
VmImageButton* defaultCancelButton(std::function<void()> callback, QWidget* parent = nullptr);

// A button of type T showing the picture, ignoring multiple clicks, bordered as asked;
// a click calls the action.
template <typename T = VmImageButton>
T* btnWithImage(const QString& imageName, std::function<void()> action, bool bordered,
                QWidget* parent = nullptr) {
    auto* button = new T(imageName, parent);
    button->setBordered(bordered);
    button->setIgnoresMultiClick(true);
    if (action) QObject::connect(button, &QAbstractButton::clicked, button, [action] { action(); });
    return button;
}
