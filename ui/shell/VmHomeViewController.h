// The home view: the side menu on the left and the content area beside it.
#pragma once

#include <QObject>

class VmFlipView;
class VmHomeContainerView;

class VmHomeViewController : public QObject {
    Q_OBJECT
  public:
    static constexpr int kMenuWidth = 260;

    explicit VmHomeViewController(QObject* parent = nullptr);

    // The root view; the window takes it over as its content.
    VmFlipView* view() const { return view_; }
    QWidget* menuView();
    // Registered as homeContainer on creation, which also shows the first screen.
    VmHomeContainerView* containerView();

  private:
    void viewDidLoad();

    VmFlipView* view_;                              // owned by the window once set as its content
    QWidget* menuView_ = nullptr;                   // child of view_, created on first use
    VmHomeContainerView* containerView_ = nullptr;  // child of view_, created on first use
};
