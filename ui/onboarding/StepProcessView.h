// The step guide: a header naming the three steps (the others clickable) over the current
// step. Each step view is made on first visit and kept while the guide lives, so a step keeps
// what the user typed while the user moves between steps.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "kit/VmAttributedString.h"

class FirstStepView;
class QLabel;
class SecStepView;
class ThirdStepView;
class VmImageView;
class VmLinkTextView;
class VmTextImageView;

class StepProcessView : public QWidget {
    Q_OBJECT
  public:
    explicit StepProcessView(QWidget* parent = nullptr);

    void showFirstStepView();
    void showSecStepView();
    void showThirdStepView();
    // 0, 1 or 2.
    void showStepsView(int index);
    // Rebuilds the header with the step of this index highlighted and not clickable.
    void setStepProcessStep(int index);
    // Takes every step view out of the guide (they are kept for a later visit).
    void cleanStepViews();

    // The step shown now (0, 1 or 2).
    int currentStep() const { return currentStep_; }
    QWidget* currentStepView() const;
    FirstStepView* firstStepView() const { return firstStepView_; }
    SecStepView* secondStepView() const { return secondStepView_; }
    ThirdStepView* thirdStepView() const { return thirdStepView_; }

    VmImageView* svLogoView() const { return svLogoView_; }
    QLabel* viewTitleLabel() const { return viewTitleLabel_; }
    VmLinkTextView* stepProcessLabel() const { return stepProcessLabel_; }
    const QStringList& stepLabelSteps() const { return stepLabelSteps_; }
    const QString& stepLabelContent() const { return stepLabelContent_; }
    const VmTextAttributes& defaultAttri() const { return defaultAttri_; }
    const VmTextAttributes& highlightedAttri() const { return highlightedAttri_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // A click on a header link: the value is a percent-encoded step name.
    void stepLinkClicked(const QString& value);
    void showStep(int index, QWidget* step);
    void layoutStep();

    VmImageView* svLogoView_;           // child
    QLabel* viewTitleLabel_;            // child
    VmLinkTextView* stepProcessLabel_;  // child of stepProcessHost_
    VmTextImageView* stepProcessHost_;  // child
    const QStringList stepLabelSteps_;
    const QString stepLabelContent_;
    const VmTextAttributes defaultAttri_;
    const VmTextAttributes highlightedAttri_;
    int currentStep_ = 0;
    FirstStepView* firstStepView_ = nullptr;  // child, made on first visit
    SecStepView* secondStepView_ = nullptr;   // child, made on first visit
    ThirdStepView* thirdStepView_ = nullptr;  // child, made on first visit
};
