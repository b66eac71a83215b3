// The one main window: fixed title, limited size, no maximise button. Closing it hides it
// while the tray keeps the program running, else it quits.
#pragma once

#include <QMainWindow>

class VmMainWindow : public QMainWindow {
    Q_OBJECT
  public:
    static constexpr QSize kMinimumSize{800, 600};
    static constexpr QSize kMaximumSize{850, 800};

    explicit VmMainWindow(QWidget* parent = nullptr);

    // When set, closing only hides the window.
    void setHidesOnClose(bool hides) { hidesOnClose_ = hides; }
    bool hidesOnClose() const { return hidesOnClose_; }

    // Shows the window again in front, as the active window.
    void bringToFront();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    bool hidesOnClose_ = false;
};
