// Step 3 of the guide: the user pastes the server key the installer printed and presses
// "Done"; the core checks it and fetches the node's connection key in the background.
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class StepProcessView;
class VmAlertView;
class VmDefaultButton;
class VmPasteField;
class VmRoundedView;

class ThirdStepView : public QWidget {
    Q_OBJECT
  public:
    explicit ThirdStepView(StepProcessView* processView);

    // The "Done" action: busy overlay, GetVmServerConnectKey in the background, and 0.3 s
    // later the network panel, the add-outcome screen or the message under the field.
    void doneClick();
    // Shows the error line with this text.
    void showError(const QString& text);
    void hideErr();

    StepProcessView* processView() const { return processView_; }
    VmPasteField* cmdLabel() const { return cmdLabel_; }
    VmAlertView* alertLabel() const { return alertLabel_; }
    VmDefaultButton* backBtn() const { return backBtn_; }
    VmDefaultButton* doneBtn() const { return doneBtn_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {460, heightForWidth(460)}; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    int titleHeight(int width) const;

    QPointer<StepProcessView> processView_;
    VmRoundedView* card_;       // child
    QLabel* titleLabel_;        // child of card_
    QWidget* fieldBox_;         // child of card_
    VmPasteField* cmdLabel_;    // child of fieldBox_
    VmAlertView* alertLabel_;   // child of card_
    VmDefaultButton* backBtn_;  // child of card_
    VmDefaultButton* doneBtn_;  // child of card_
};
