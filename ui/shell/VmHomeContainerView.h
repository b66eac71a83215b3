// The content area: a scroll view that shows exactly one screen at a time.
#pragma once

#include <QPointer>
#include <QWidget>

class QScrollArea;

class VmHomeContainerView : public QWidget {
    Q_OBJECT
  public:
    // Screens are laid out this wide; a taller screen scrolls vertically.
    static constexpr int kScreenWidth = 540;

    explicit VmHomeContainerView(QWidget* parent = nullptr);

    // Drops the shown screen and shows this one (taking it over).
    void showView(QWidget* view);
    QWidget* shownView() const { return shownView_; }
    QScrollArea* scrollView() const { return scrollView_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QScrollArea* scrollView_;      // child
    QPointer<QWidget> shownView_;  // owned by scrollView_
};

// The registered content area; null before the home view has made it.
VmHomeContainerView* homeContainer();
void setHomeContainer(VmHomeContainerView* container);
// Shows a fresh start screen in the content area.
void showStartScreen();
// A warning panel with the message and one "YES" button over the main window, which it keeps
// from clicks until "YES" closes it; it returns at once.
void showAlertSheet(const QString& message);
