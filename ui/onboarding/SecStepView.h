// Step 2 of the guide: the install command with a copy button.
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class StepProcessView;
class VmDefaultButton;
class VmPasteView;
class VmRoundedView;

class SecStepView : public QWidget {
    Q_OBJECT
  public:
    explicit SecStepView(StepProcessView* processView);

    StepProcessView* processView() const { return processView_; }
    VmPasteView* pasteView() const { return pasteView_; }
    VmDefaultButton* backBtn() const { return backBtn_; }
    VmDefaultButton* nextBtn() const { return nextBtn_; }
    // "Install it for me": runs the command over SSH from a panel.
    VmDefaultButton* installForMeBtn() const { return installForMeBtn_; }
    // Opens that panel; on success step 3 gets the server key and runs "Done".
    void showSshInstall();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {460, heightForWidth(460)}; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    static constexpr int kPasteWidth = 300;
    int pasteTop() const;

    QPointer<StepProcessView> processView_;
    VmRoundedView* card_;               // child
    QLabel* titleLabel_;                // child of card_
    VmPasteView* pasteView_;            // child of card_
    VmDefaultButton* backBtn_;          // child of card_
    VmDefaultButton* nextBtn_;          // child of card_
    VmDefaultButton* installForMeBtn_;  // child of card_
};
