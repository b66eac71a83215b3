// The side menu's "Add new provider nodes" button: a picture background with a plus sign
// and the purple caption.
#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class VmImageButton;
class VmImageView;

class VmAddServerBtn : public QWidget {
    Q_OBJECT
  public:
    explicit VmAddServerBtn(QWidget* parent = nullptr);

    // Called on a click.
    std::function<void()> addServer;
    // The picture button's action.
    void addSever();

    VmImageButton* bgBtn() const { return bgBtn_; }
    VmImageView* addImg() const { return addImg_; }
    QLabel* addLabel() const { return addLabel_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    VmImageButton* bgBtn_;  // child, under the others
    VmImageView* addImg_;   // child
    QLabel* addLabel_;      // child
};
