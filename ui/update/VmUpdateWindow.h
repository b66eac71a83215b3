// The update window: 600 × 420 content, closable and minimisable, no zoom button, dark.
// Closing it with its title-bar button only hides it.
#pragma once

#include <QWidget>

class VmUpdateWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr QSize kContentSize{600, 420};

    VmUpdateWindow();

    // The view filling the window.
    void setContentView(QWidget* view);
    QWidget* contentView() const { return contentView_; }
    // Moves the window to the middle of its screen.
    void center();

  private:
    QWidget* contentView_ = nullptr;  // child
};
