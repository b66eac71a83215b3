/*
 * Lays out a card with a title, a paste field, an error line and two buttons, and runs the check
 * of the pasted key. Done, or Enter in the field, leads to doneClick, which puts up a busy
 * overlay, asks the bridge in the background and returns to the main thread to end in one of three
 * ways: a network popup, the error line or the outcome screen. heightForWidth and resizeEvent add
 * up the same distances, so a change to one needs the same change in the other.
 */
#include "onboarding/ThirdStepView.h"

#include <QAbstractButton>
#include <QLabel>

#include "bridge/VelmoraBridge.h"
#include "kit/VmAlertView.h"
#include "kit/VmColor.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmFont.h"
#include "kit/VmLabels.h"
#include "kit/VmRoundedView.h"
#include "kit/VmRows.h"
#include "kit/VmShared.h"
#include "kit/VmViewExtensions.h"
#include "onboarding/AddedSucceedView.h"
#include "onboarding/OnboardingLayout.h"
#include "onboarding/StepProcessView.h"
#include "onboarding/VmPasteField.h"
#include "popups/VmHUDView.h"
#include "popups/VmPopupShow.h"
#include "shell/VmHomeContainerView.h"

namespace {

constexpr int kInset = 15;
constexpr int kFieldBoxHeight = 100;

}  // namespace

ThirdStepView::ThirdStepView(StepProcessView* processView)
    : QWidget(processView),
      processView_(processView),
      card_(makeCardView(this)),
      titleLabel_(fieldWithValue(
          QStringLiteral("Paste the text after the command displays \u201Cinstallation "
                         "\u221A\u201D."),
          thinFontWithSize(14), Qt::white, QColor(), Qt::AlignLeft | Qt::AlignTop, card_)),
      fieldBox_(new QWidget(card_)),
      cmdLabel_(new VmPasteField(
          thinFontWithSize(12), defaultPlaceholderColor(),
          QStringLiteral(
              "vmnm://?ip=xxx.xxx.xxx.xxx&k=Qm7tLp2Wx9Rb-Kd4Nf_Hs8Jc3Vg6Zy5Te1Ua0Ok2Piw"),
          fieldBox_)),
      alertLabel_(new VmAlertView(
          QStringLiteral("Please check the text to make sure your copy is correct."), card_)),
      backBtn_(new VmDefaultButton(QStringLiteral("Back"), VmDefaultButton::kGreyOutline, card_)),
      doneBtn_(new VmDefaultButton(QStringLiteral("Done"), VmDefaultButton::kYellow, card_)) {
    setObjectName(QStringLiteral("ThirdStepView"));
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setWordWrap(true);
    fieldBox_->setObjectName(QStringLiteral("fieldBox"));
    vm_setBackgroundColor(fieldBox_, colorWithHexColorString("38373A"));
    cmdLabel_->setObjectName(QStringLiteral("cmdLabel"));
    alertLabel_->setObjectName(QStringLiteral("alertLabel"));
    // Its place is already part of the 50 points between the field box and the buttons, so showing
    // it later moves nothing.
    alertLabel_->hide();
    backBtn_->setObjectName(QStringLiteral("backBtn"));
    doneBtn_->setObjectName(QStringLiteral("doneBtn"));
    vm_distributeAxis({backBtn_, doneBtn_}, 0, 20, kInset, kInset);
    connect(backBtn_, &QAbstractButton::clicked, this, [this] {
        if (processView_) processView_->showSecStepView();
    });
    connect(doneBtn_, &QAbstractButton::clicked, this, &ThirdStepView::doneClick);
    cmdLabel_->setAccessibleName(titleLabel_->text());
    // Enter in the field is "Done" (the server key is one line; pasting keeps its breaks).
    connect(cmdLabel_, &VmPasteField::returnPressed, doneBtn_, &QAbstractButton::click);
}

void ThirdStepView::doneClick() {
    // Read before the work leaves the main thread, as widgets may be used only there.
    const std::string pasted = cmdLabel_->text().toStdString();
    VmHUDView::showHUDViewOn(mainContentView());
    // The view can be destroyed while the request runs; the pointer then reads null in the
    // main-thread step.
    QPointer<ThirdStepView> self(this);
    runInBackground([self, pasted] {
        vmBridge::GetNodeInfo info = vmBridge::GetVmServerConnectKey(pasted);
        runOnMainAfter(0.3, [self, pasted, info = std::move(info)] {
            // Comes before the test of self, so the overlay goes away even when this view is gone.
            VmHUDView::hideHUD();
            if (!self) return;  // the guide was left meanwhile
            // Tested first: a network failure gets the popup, and ErrInfo is then not looked at.
            if (info.networkError) {
                showNetworkErrorPopup(mainContentView());
                return;
            }
            if (!info.ErrInfo.empty()) {
                self->showError(QString::fromStdString(info.ErrInfo));
                return;
            }
            vmBridge::NodeModel node;
            // The node carries the text as pasted, line breaks included; only the other two values
            // come from the reply.
            node.ManagerKey = pasted;
            node.NodeKey = info.NodeKey;
            node.NodeIp = info.NodeIp;
            self->hideErr();
            auto* outcome = new AddedSucceedView;
            outcome->setNode(node);
            if (VmHomeContainerView* container = homeContainer()) container->showView(outcome);
        });
    });
}

void ThirdStepView::showError(const QString& text) {
    alertLabel_->setContnet(text);
    alertLabel_->show();
}

void ThirdStepView::hideErr() {
    alertLabel_->hide();
}

int ThirdStepView::titleHeight(int width) const {
    // Never below 20, even for a shorter text. At width 460 the title wraps within 460 - 30 = 430.
    return std::max(20, heightAtWidth(titleLabel_, width - 2 * kInset));
}

int ThirdStepView::heightForWidth(int width) const {
    // The last three are the gap from box to buttons, the button height and the space below. With
    // the lowest title: 15 + 20 + 15 + 100 + 50 + 38 + 20 = 258.
    return kInset + titleHeight(width) + kInset + kFieldBoxHeight + 50 + 38 + 20;
}

void ThirdStepView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    card_->setGeometry(rect());
    const int inner = width() - 2 * kInset;
    const int title = titleHeight(width());
    titleLabel_->setGeometry(kInset, kInset, inner, title);
    const int boxTop = kInset + title + kInset;
    fieldBox_->setGeometry(kInset, boxTop, inner, kFieldBoxHeight);
    cmdLabel_->setGeometry(fieldBox_->rect().adjusted(10, 10, -10, -10));
    // Takes points 6 to 22 of the 50 below the box, which leaves 28 above the buttons.
    alertLabel_->setGeometry(kInset, boxTop + kFieldBoxHeight + 6, inner, 16);
    const int buttonsTop = boxTop + kFieldBoxHeight + 50;
    // Sets only top and height; x and width are kept as they stand.
    for (VmDefaultButton* button : {backBtn_, doneBtn_})
        button->setGeometry(button->x(), buttonsTop, button->width(), 38);
}
