/*
 * Runs the guide: a header with a clickable step trail above one visible step view. Requests from
 * the trail and from the steps' own buttons end in showStep, which swaps the visible view,
 * rebuilds the trail and fits the guide's height to the new step. Step views are created on first
 * use and then kept, so returning to a step finds the same widget. currentStep_ decides which view
 * is measured and placed.
 */
#include "onboarding/StepProcessView.h"

#include <QLabel>
#include <QUrl>

#include "kit/VmColor.h"
#include "kit/VmFont.h"
#include "kit/VmImage.h"
#include "kit/VmLabels.h"
#include "kit/VmLinkTextView.h"
#include "kit/VmStrings.h"
#include "kit/VmTextImageView.h"
#include "kit/VmViewExtensions.h"
#include "onboarding/FirstStepView.h"
#include "onboarding/OnboardingLayout.h"
#include "onboarding/SecStepView.h"
#include "onboarding/ThirdStepView.h"

namespace {

constexpr int kMargin = 40;
constexpr int kHeaderTop = 40 + 40 + 20;
constexpr int kHeaderHeight = 16;
// The steps start at 100 + 16 + 10 = 126.
constexpr int kStepTop = kHeaderTop + kHeaderHeight + 10;

}  // namespace

// stepLabelContent_ is joined from stepLabelSteps_, so the list must be declared ahead of it in
// the class.
StepProcessView::StepProcessView(QWidget* parent)
    : QWidget(parent),
      svLogoView_(new VmImageView(QStringLiteral("icon_server_logo"), this)),
      viewTitleLabel_(fieldWithValue(QStringLiteral("Add new provider nodes"), thinFontWithSize(16),
                                     Qt::white, QColor(), Qt::AlignLeft | Qt::AlignVCenter, this)),
      stepProcessLabel_(new VmLinkTextView),
      stepProcessHost_(new VmTextImageView(stepProcessLabel_, this)),
      stepLabelSteps_({QStringLiteral("Step1: Log into your server"),
                       QStringLiteral("Step2: Configure server"),
                       QStringLiteral("Step 3: Get ready")}),
      stepLabelContent_(stepLabelSteps_.join(QStringLiteral(" > "))),
      defaultAttri_{thinFontWithSize(10), defaultPlaceholderColor(), false, {}},
      highlightedAttri_{systemFontOfSize(12), defaultYellowColor(), {}, {}} {
    setObjectName(QStringLiteral("StepProcessView"));
    vm_setBackgroundColor(this, colorWithHexColorString("1A1A1A"));
    svLogoView_->setObjectName(QStringLiteral("svLogoView"));
    viewTitleLabel_->setObjectName(QStringLiteral("viewTitleLabel"));
    stepProcessLabel_->setObjectName(QStringLiteral("stepProcessLabel"));
    // The guide handles the clicks itself; links are drawn like the rest of the header.
    stepProcessLabel_->setOpensLinks(false);
    stepProcessLabel_->setLinkStyle(defaultAttri_);
    connect(stepProcessLabel_, &VmLinkTextView::linkClicked, this,
            &StepProcessView::stepLinkClicked);
    // The width must be set before the first step is shown, because showStep lays the step out
    // from it.
    resize(540, 600);
    showFirstStepView();
}

// Rebuilds the trail from the default style, so no highlight remains from the previous step. The
// ranges come from searching the joined text: the names start at 0, 30 and 56. An index outside
// the list highlights nothing.
void StepProcessView::setStepProcessStep(int index) {
    VmAttributedString text(stepLabelContent_, defaultAttri_);
    for (const QString& name : stepLabelSteps_) {
        const qsizetype at = stepLabelContent_.indexOf(name);
        if (at < 0) continue;
        VmTextAttributes link;
        link.link = percentEncodedForUrlQuery(name);
        text.addAttributes(at, name.size(), link);
    }
    if (index >= 0 && index < stepLabelSteps_.size()) {
        const QString& current = stepLabelSteps_[index];
        // Applied last, so the highlight is set over the default style and the link already on
        // that name.
        text.setAttributes(stepLabelContent_.indexOf(current), current.size(), highlightedAttri_);
    }
    stepProcessLabel_->setAttributedText(text);
}

// Undoes the percent encoding from setStepProcessStep and looks the name up in the list; a value
// that matches no step does nothing.
void StepProcessView::stepLinkClicked(const QString& value) {
    const QString name = QUrl::fromPercentEncoding(value.toUtf8());
    for (int index = 0; index < stepLabelSteps_.size(); ++index) {
        if (stepLabelSteps_[index] == name) showStepsView(index);
    }
}

void StepProcessView::showStepsView(int index) {
    switch (index) {
        case 0:
            showFirstStepView();
            break;
        case 1:
            showSecStepView();
            break;
        case 2:
            showThirdStepView();
            break;
        default:
            break;
    }
}

// The guide is the parent of the step and keeps it after hiding it, so it is built once.
void StepProcessView::showFirstStepView() {
    if (!firstStepView_) firstStepView_ = new FirstStepView(this);
    showStep(0, firstStepView_);
}

void StepProcessView::showSecStepView() {
    if (!secondStepView_) secondStepView_ = new SecStepView(this);
    showStep(1, secondStepView_);
}

void StepProcessView::showThirdStepView() {
    if (!thirdStepView_) thirdStepView_ = new ThirdStepView(this);
    showStep(2, thirdStepView_);
}

void StepProcessView::cleanStepViews() {
    for (QWidget* step :
         std::initializer_list<QWidget*>{firstStepView_, secondStepView_, thirdStepView_}) {
        // Steps not yet visited are still null.
        if (step) step->hide();
    }
}

// currentStep_ must be set before layoutStep and fitHeightToContent, which both find the view
// through it. layoutStep is called directly because a step with the same height as the last one
// causes no resize event.
void StepProcessView::showStep(int index, QWidget* step) {
    cleanStepViews();
    currentStep_ = index;
    step->show();
    layoutStep();
    setStepProcessStep(index);
    fitHeightToContent(this);
}

// Any index other than 0 or 1 answers the third step, and the result is null until that step has
// been created.
QWidget* StepProcessView::currentStepView() const {
    switch (currentStep_) {
        case 0:
            return firstStepView_;
        case 1:
            return secondStepView_;
        default:
            return thirdStepView_;
    }
}

// At width 540 the step is measured at 540 - 80 = 460; one that needs 400 makes the guide 126 +
// 400 + 40 = 566 high.
int StepProcessView::heightForWidth(int width) const {
    const QWidget* step = currentStepView();
    const int stepHeight = step ? heightAtWidth(step, width - 2 * kMargin) : 0;
    return kStepTop + stepHeight + kMargin;
}

QSize StepProcessView::sizeHint() const {
    return {540, heightForWidth(540)};
}

void StepProcessView::layoutStep() {
    QWidget* step = currentStepView();
    if (!step) return;
    const int stepWidth = width() - 2 * kMargin;
    // The step gets the height its content needs, not the room left in the guide.
    step->setGeometry(kMargin, kStepTop, stepWidth, heightAtWidth(step, stepWidth));
}

void StepProcessView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    svLogoView_->setGeometry(kMargin, 40, 40, 40);
    const QSize title = naturalSize(viewTitleLabel_);
    // The logo spans y 40 to 80, so centring the title on 60 aligns the two.
    viewTitleLabel_->setGeometry(kMargin + 40 + 10, 60 - title.height() / 2, title.width(),
                                 title.height());
    stepProcessHost_->setGeometry(kMargin, kHeaderTop, 600, kHeaderHeight);
    layoutStep();
}
