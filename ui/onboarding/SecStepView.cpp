/*
 * Builds step 2 of the guide: a card with the install command from the bridge, Back and Next, and
 * a button that opens the SSH install panel. Back and Next only ask the guide to switch steps.
 * When the panel reports a server key, the guide moves to step 3, which receives the key and runs
 * its Done action.
 */
#include "onboarding/SecStepView.h"

#include <QAbstractButton>
#include <QLabel>

#include "bridge/VelmoraBridge.h"
#include "kit/VmButtons.h"
#include "kit/VmColor.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmFont.h"
#include "kit/VmLabels.h"
#include "kit/VmPasteView.h"
#include "kit/VmRoundedView.h"
#include "kit/VmRows.h"
#include "kit/VmShared.h"
#include "kit/VmViewExtensions.h"
#include "onboarding/StepProcessView.h"
#include "onboarding/ThirdStepView.h"
#include "onboarding/VmPasteField.h"
#include "onboarding/VmSshInstallPopupView.h"

namespace {

constexpr int kInset = 15;

}  // namespace

// card_ has to stay declared before the members that use it as parent, since declaration order
// decides initialization order.
SecStepView::SecStepView(StepProcessView* processView)
    : QWidget(processView),
      processView_(processView),
      card_(makeCardView(this)),
      titleLabel_(fieldWithValue(QStringLiteral("Run the following command to configure server"),
                                 middleBoldFontWithSize(14), Qt::white, QColor(),
                                 Qt::AlignLeft | Qt::AlignVCenter, card_)),
      pasteView_(new VmPasteView(
          attributedText(QString::fromStdString(vmBridge::GetInstallWatchdogShellCommand()),
                         thinFontWithSize(12), defaultPlaceholderColor()),
          VmInsets{10, 10, 10, 10}, card_)),
      backBtn_(new VmDefaultButton(QStringLiteral("Back"), VmDefaultButton::kGreyOutline, card_)),
      nextBtn_(new VmDefaultButton(QStringLiteral("\u2192"), VmDefaultButton::kYellow, card_)),
      installForMeBtn_(new VmDefaultButton(QStringLiteral("Install it for me"),
                                           VmDefaultButton::kYellow, middleBoldFontWithSize(12),
                                           defaultTextColor(), card_)) {
    setObjectName(QStringLiteral("SecStepView"));
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    backBtn_->setObjectName(QStringLiteral("backBtn"));
    nextBtn_->setObjectName(QStringLiteral("nextBtn"));
    nextBtn_->setAccessibleName(QStringLiteral("Next"));
    pasteView_->CpBtn()->setAccessibleName(QStringLiteral("Copy install command"));
    // Sets x and width of both buttons; resizeEvent keeps these and sets y and height.
    vm_distributeAxis({backBtn_, nextBtn_}, 0, 20, kInset, kInset);
    connect(backBtn_, &QAbstractButton::clicked, this, [this] {
        if (processView_) processView_->showFirstStepView();
    });
    connect(nextBtn_, &QAbstractButton::clicked, this, [this] {
        if (processView_) processView_->showThirdStepView();
    });
    installForMeBtn_->setObjectName(QStringLiteral("installForMeBtn"));
    connect(installForMeBtn_, &QAbstractButton::clicked, this, &SecStepView::showSshInstall);
}

void SecStepView::showSshInstall() {
    auto* panel = new VmSshInstallPopupView;
    // The callback holds a guarded pointer to the guide and not this step, so it stays valid if
    // the step is gone when the installation ends.
    QPointer<StepProcessView> guide = processView_;
    panel->installedBlock = [guide](const QString& serverKey) {
        if (!guide) return;  // the guide was left meanwhile
        // Must come first: the guide creates its third step the first time it is shown, and the
        // next line uses that step.
        guide->showThirdStepView();
        ThirdStepView* third = guide->thirdStepView();
        // The key is in place before doneClick runs.
        third->cmdLabel()->setText(serverKey);
        third->doneClick();
    };
    panel->showPopViewOn(mainContentView());
}

// Title inset, title height and gap: 15 + 20 + 15 = 50.
int SecStepView::pasteTop() const {
    return kInset + 20 + kInset;
}

// The width plays no part because the command has the fixed width kPasteWidth. A command 60 high
// gives 50 + 60 + 50 + 38 + 20 = 218. resizeEvent uses the same distances, so change them
// together.
int SecStepView::heightForWidth(int) const {
    return pasteTop() + pasteView_->heightForWidth(kPasteWidth) + 50 + 38 + 20;
}

void SecStepView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    card_->setGeometry(rect());
    titleLabel_->setGeometry(kInset, kInset, width() - 2 * kInset, 20);
    const int pasteHeight = pasteView_->heightForWidth(kPasteWidth);
    pasteView_->setGeometry(kInset, pasteTop(), kPasteWidth, pasteHeight);
    const int buttonsTop = pasteTop() + pasteHeight + 50;
    for (VmDefaultButton* button : {backBtn_, nextBtn_})
        button->setGeometry(button->x(), buttonsTop, button->width(), 38);
    // Beside the copy button, in the room right of the command.
    const int besideLeft = kInset + kPasteWidth + 10;
    // Its bottom edge lines up with that of the command. At width 460 it starts at 15 + 300 + 10 =
    // 325 and is 460 - 325 - 15 = 120 wide.
    installForMeBtn_->setGeometry(besideLeft, pasteTop() + pasteHeight - 30,
                                  width() - besideLeft - kInset, 30);
}
