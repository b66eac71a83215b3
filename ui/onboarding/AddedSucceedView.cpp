/*
 * Shows a card where the user names a node and chooses its permission, and stores the node on
 * confirmation. The node arrives through setNode and waits in node_ until confirmAction adds the
 * name and permission from the controls and hands a copy to a background thread. The result comes
 * back on the main thread and leads to the node screen, the warning under the name field or a tip.
 * One routine, layoutCard, both measures and places the card, so the height reported to the parent
 * matches what is drawn.
 */
#include "onboarding/AddedSucceedView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>

#include "kit/VmColor.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmFont.h"
#include "kit/VmImage.h"
#include "kit/VmLabels.h"
#include "kit/VmNotifications.h"
#include "kit/VmRoundedView.h"
#include "kit/VmRows.h"
#include "kit/VmShared.h"
#include "kit/VmTextField.h"
#include "kit/VmViewExtensions.h"
#include "onboarding/OnboardingLayout.h"
#include "onboarding/VmMiddleElidedText.h"
#include "popups/VmHUDView.h"
#include "popups/VmToggleBtnView.h"
#include "sharedTexts.h"
#include "shell/VmHomeContainerView.h"
#include "shell/VmScreens.h"

namespace {

constexpr int kMargin = 40;
constexpr int kInset = 15;
// The name field keeps this width at any card width; the row made of label and field is centred as
// a whole.
constexpr int kFieldWidth = 245;
constexpr int kFieldHeight = 30;

}  // namespace

AddedSucceedView::AddedSucceedView(QWidget* parent)
    : QWidget(parent),
      card_(makeCardView(this)),
      mark_(new VmImageView(QStringLiteral("icon_added_succeedMark"), card_)),
      heading_(fieldWithValue(QStringLiteral("Added Successfully"), boldFontWithSize(14), Qt::white,
                              QColor(), Qt::AlignHCenter | Qt::AlignTop, card_)),
      nameRow_(new QWidget(card_)),
      nameLabel_(fieldWithValue(QStringLiteral("Friendly name"), systemFontOfSize(14), Qt::white,
                                QColor(), Qt::AlignLeft | Qt::AlignVCenter, nameRow_)),
      nameInputingField_(vm_inputingFieldWithFont(systemFontOfSize(12), defaultTextColor(),
                                                  QStringLiteral("Name the node easy for you to "
                                                                 "manage"),
                                                  nameRow_)),
      alertView_(makeWarningRow(QStringLiteral("This name already existed."), card_)),
      permissionLabel_(fieldWithValue(QStringLiteral("Permission"), systemFontOfSize(14), Qt::white,
                                      QColor(), Qt::AlignLeft | Qt::AlignVCenter, card_)),
      toggle_(new VmToggleBtnView(
          {QString::fromUtf8(vmTexts::kPublic), QString::fromUtf8(vmTexts::kPrivate)}, card_)),
      hintLabel_(fieldWithValue(QStringLiteral("Choose the permission of your server, and you "
                                               "can change it later."),
                                thinFontWithSize(12), defaultGrayColor(), QColor(),
                                Qt::AlignLeft | Qt::AlignVCenter, card_)),
      privateNote_(makeBulletRow(QStringLiteral("Private: The Velmora key of your server is "
                                                "private, you can share your Velmora key with "
                                                "anyone."),
                                 card_)),
      publicNote_(makeBulletRow(QStringLiteral("Public: The Velmora key of your server is public "
                                               "on our website, thanks for your contribution to "
                                               "the community."),
                                card_)),
      confirmBtn_(new VmDefaultButton(QStringLiteral("Confirm"), VmDefaultButton::kYellow, card_)) {
    setObjectName(QStringLiteral("AddedSucceedView"));
    mark_->setObjectName(QStringLiteral("mark"));
    heading_->setObjectName(QStringLiteral("heading"));
    // Wrapping lets the heading grow in height on a narrow card, and layoutCard moves everything
    // below it down to match.
    heading_->setWordWrap(true);
    nameInputingField_->setObjectName(QStringLiteral("nameInputingField"));
    nameInputingField_->setMaximumLength(128);
    vm_setBackgroundColor(nameInputingField_, Qt::white);
    setCornerRadius(nameInputingField_, 4);
    new VmMiddleElidedText(nameInputingField_);
    alertView_->setObjectName(QStringLiteral("alertView"));
    alertView_->hide();
    toggle_->setObjectName(QStringLiteral("toggle"));
    hintLabel_->setObjectName(QStringLiteral("hintLabel"));
    privateNote_->setObjectName(QStringLiteral("privateNote"));
    publicNote_->setObjectName(QStringLiteral("publicNote"));
    confirmBtn_->setObjectName(QStringLiteral("confirmBtn"));
    connect(confirmBtn_, &QAbstractButton::clicked, this, &AddedSucceedView::confirmAction);
    nameInputingField_->setAccessibleName(nameLabel_->text());
    toggle_->setAccessibleTitle(permissionLabel_->text());
    // Return goes through the button's click instead of calling confirmAction directly, so it does
    // nothing while the button is disabled.
    connect(nameInputingField_, &QLineEdit::returnPressed, confirmBtn_, &QAbstractButton::click);
    resize(540, heightForWidth(540));
}

// Call this before confirming. The name and permission in the given node do not survive, since
// confirmAction overwrites both.
void AddedSucceedView::setNode(const vmBridge::NodeModel& node) {
    node_ = node;
}

void AddedSucceedView::confirmAction() {
    node_.NodeName = nameInputingField_->text().toStdString();
    // The choice is recognised by its label, so the toggle has to be built from the same kPublic
    // text that is compared here.
    node_.Public = toggle_->selectedString() == QString::fromUtf8(vmTexts::kPublic);
    VmHUDView::showHUDViewOn(mainContentView());
    // The screen may be destroyed while the request runs. QPointer then turns null, where a plain
    // pointer would dangle.
    QPointer<AddedSucceedView> self(this);
    // The worker gets its own copy, so it does not read node_ while the main thread may be
    // changing it.
    const vmBridge::NodeModel node = node_;
    runInBackground([self, node] {
        vmBridge::AddServerErrorInfo result = vmBridge::AddServer(node);
        // Widgets may be touched only on the main thread. The worker just passes self along, and
        // it is tested and used here, where the screen is also destroyed, so it cannot vanish
        // between test and use.
        runOnMainThread([self, result = std::move(result)] {
            // Comes before the test of self, otherwise the overlay would stay up when the screen
            // is gone.
            VmHUDView::hideHUD();
            // Success does not need this screen: the node is stored, so the tables are refreshed
            // and the node screen is opened even if self is null.
            if (result.ErrContent.empty()) {
                emit VmNotifications::shared()->UpdateNodeTables();
                if (VmHomeContainerView* container = homeContainer())
                    container->showView(screenMakers().nodeScreen());
                return;
            }
            if (!self) return;
            // This error type is answered with the fixed warning under the name field; its own
            // text is not shown. Other errors show their text as a tip.
            if (result.ErrType == "Alert") {
                self->showAlertView();
            } else {
                showTip(QString::fromStdString(result.ErrContent));
            }
        });
    });
}

void AddedSucceedView::showAlertView() {
    // No new layout is needed, because layoutCard places the warning and keeps room for it even
    // while it is hidden.
    alertView_->show();
}

int AddedSucceedView::heightForWidth(int width) const {
    // Adds the top margin only, so at this height the card ends at the widget's bottom edge. A
    // width of 540 gives a card of 460.
    return kMargin + layoutCard(width - 2 * kMargin, false);
}

void AddedSucceedView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int cardWidth = width() - 2 * kMargin;
    card_->setGeometry(kMargin, kMargin, cardWidth, layoutCard(cardWidth, true));
}

// With apply false nothing moves and only the height is worked out, which lets heightForWidth ask
// about widths the card does not have. Both modes must run the same sums, so a new part belongs in
// place() and its height in top, whatever apply says.
int AddedSucceedView::layoutCard(int cardWidth, bool apply) const {
    const auto place = [apply](QWidget* view, int x, int y, int w, int h) {
        if (apply) view->setGeometry(x, y, w, h);
    };
    const int inner = cardWidth - 2 * kInset;
    place(mark_, (cardWidth - 60) / 2, 40, 60, 60);
    int top = 40 + 60 + 20;
    const int headingWidth = std::min(inner, naturalSize(heading_).width());
    const int headingHeight = heightAtWidth(heading_, headingWidth);
    place(heading_, (cardWidth - headingWidth) / 2, top, headingWidth, headingHeight);
    top += headingHeight + 50;

    const QSize label = naturalSize(nameLabel_);
    const int rowWidth = label.width() + 10 + kFieldWidth;
    const int rowLeft = (cardWidth - rowWidth) / 2;
    place(nameRow_, rowLeft, top, rowWidth, kFieldHeight);
    // The label and field are children of nameRow_, so their positions start from the row's
    // corner, while the warning below belongs to the card and needs fieldLeft.
    place(nameLabel_, 0, 0, label.width(), kFieldHeight);
    place(nameInputingField_, label.width() + 10, 0, kFieldWidth, kFieldHeight);
    const int fieldLeft = rowLeft + label.width() + 10;
    // Runs from the field's left edge to the card's inset. With a card of 460 and a label of 90,
    // the row is 345 wide and starts at 57, the field starts at 157 and the warning gets 460 - 15
    // - 157 = 288, more than the field's 245.
    const int warningWidth = cardWidth - kInset - fieldLeft;
    place(alertView_, fieldLeft, top + kFieldHeight + 6, warningWidth,
          heightAtWidth(alertView_, warningWidth));
    // The warning sits inside this gap of 30, starting 6 below the field, so 24 remain for it
    // before it would touch the permission line.
    top += kFieldHeight + 30;

    const QSize permission = naturalSize(permissionLabel_);
    place(permissionLabel_, kInset, top, permission.width(), permission.height());
    // Centres the toggle on the label. For a label 17 high, (17 - 22) / 2 is -2 in integer
    // division, so the toggle starts 2 above the label, and the next line is measured from the
    // toggle.
    const int toggleTop = top + (permission.height() - 22) / 2;
    place(toggle_, kInset + permission.width() + 10, toggleTop, 80, 22);
    top = toggleTop + 22 + 10;
    place(hintLabel_, kInset, top, inner, 16);
    top += 16 + 10;
    for (QWidget* note : {privateNote_, publicNote_}) {
        const int height = heightAtWidth(note, inner);
        place(note, kInset, top, inner, height);
        top += height + 10;
    }
    // The loop already left 10 below the last note, so this makes the gap above the button 50.
    top += 50 - 10;
    place(confirmBtn_, cardWidth - kInset - 205, top, 205, 38);
    return top + 38 + 20;
}
