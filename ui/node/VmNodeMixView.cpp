/*
 * Builds one row of the node screen and keeps its dot, title, button and warning line in step. The
 * methods that change what the row says set the text first, then place the parts again in
 * layoutRow, because the button's position follows from the title's width. They also rebuild the
 * accessible name, which is put together from the title and the warning. A click is passed on
 * through nodeBlock, and layoutChanged tells a listener that the row's extent may be different.
 */
#include "node/VmNodeMixView.h"

#include <QAbstractButton>
#include <QLabel>
#include <cmath>

#include "kit/VmAlertView.h"
#include "kit/VmColor.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmFont.h"
#include "kit/VmKeyboardAccess.h"
#include "kit/VmLabels.h"
#include "kit/VmViewExtensions.h"
#include "sharedTexts.h"

namespace {

const char* const kActiveColor = "24C875";
const char* const kInactiveColor = "FF3366";

}  // namespace

const QString& VmNodeMixView::connectionWarning() {
    static const QString text = QStringLiteral(
        "We cannot connect to this server. Please check if your server is running normally.");
    return text;
}

// The widgets are built from the info parameter and not from info_, because info_ is declared
// after them and is not yet initialised when their initialisers run.
VmNodeMixView::VmNodeMixView(bool status, const VmNodeModel& info, QWidget* parent)
    : QWidget(parent),
      status_(status),
      alertView_(new VmAlertView(connectionWarning(), this)),
      actBtn_(new VmDefaultButton(info.btnInfo, VmDefaultButton::kPurpleOutline, this)),
      statusView_(new QWidget(this)),
      titleLabel_(fieldWithValue(info.title, defaultFontWithSize(14), Qt::white)),
      info_(info) {
    titleLabel_->setParent(this);
    alertView_->setObjectName(QStringLiteral("alertView"));
    actBtn_->setObjectName(QStringLiteral("actBtn"));
    statusView_->setObjectName(QStringLiteral("statusView"));
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    alertView_->hide();
    setCornerRadius(statusView_, 5);
    vm_setBackgroundColor(statusView_, colorWithHexColorString(kActiveColor));
    statusView_->setVisible(status_);
    connect(actBtn_, &QAbstractButton::clicked, this, &VmNodeMixView::actClick);
    layoutRow();
    nameForScreenReaders();
}

void VmNodeMixView::nameForScreenReaders() {
    // The row's state ("Active", "Permission: Public") with its warning when one is shown; its
    // button tells what it acts on.
    QString name = titleLabel_->text();
    // isHidden is used instead of isVisible: it reports the row's own setting, so a warning that
    // is switched on counts even while the screen around it is not shown yet.
    if (!alertView_->isHidden()) name += QStringLiteral(". ") + alertView_->info();
    vm_setAccessible(this, name, status_ ? QAccessible::StatusBar : QAccessible::Grouping);
    actBtn_->setAccessibleDescription(titleLabel_->text());
}

void VmNodeMixView::updateEnable(bool active) {
    // Rows without a dot keep their own title; going on would replace it with the active or
    // inactive text.
    if (!status_) return;
    vm_setBackgroundColor(statusView_,
                          colorWithHexColorString(active ? kActiveColor : kInactiveColor));
    statusView_->update();
    titleLabel_->setText(active ? QString::fromUtf8(vmTexts::kActive)
                                : QString::fromUtf8(vmTexts::kInactive));
    updateAlertViewStatus(active);
    layoutRow();
    nameForScreenReaders();
}

void VmNodeMixView::updateAlertViewStatus(bool hidden) {
    alertView_->setVisible(!hidden);
    nameForScreenReaders();
}

void VmNodeMixView::updateAlertViewStatus(bool hidden, const QString& text, qreal textHeight) {
    updateAlertViewStatus(hidden);
    alertView_->setContnet(text);
    alertHeight_ = textHeight;
    // The name was already composed in the call above, but with the old text, so it is composed
    // again.
    nameForScreenReaders();
    layoutRow();
    emit layoutChanged();
}

void VmNodeMixView::setStatusPublic(bool isPublic) {
    statusPublic_ = isPublic;
    titleLabel_->setText(isPublic ? QString::fromUtf8(vmTexts::kPermissionPublic)
                                  : QString::fromUtf8(vmTexts::kPermissionPrivate));
    actBtn_->setAttributedTitle(
        {isPublic ? QStringLiteral("Change to Private") : QStringLiteral("Change to Public"),
         boldFontWithSize(10), defaultPurpleColor()});
    layoutRow();
    nameForScreenReaders();
}

void VmNodeMixView::actClick() {
    // An empty std::function throws when called, so a click with no handler set is ignored.
    if (nodeBlock) nodeBlock(actBtn_);
}

void VmNodeMixView::setRowHeight(int height) {
    // An unchanged height emits nothing, so a listener that sets the same height again from
    // layoutChanged does not start an endless round.
    if (height == rowHeight_) return;
    rowHeight_ = height;
    emit layoutChanged();
}

QColor VmNodeMixView::statusColor() const {
    return vm_backgroundColor(statusView_);
}

void VmNodeMixView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutRow();
}

void VmNodeMixView::layoutRow() {
    statusView_->setGeometry(15, 12, 10, 10);
    const QSize title = titleLabel_->sizeHint();
    titleLabel_->setGeometry(leftPadding(), 7, title.width(), title.height());
    const int buttonWidth = static_cast<int>(std::lround(info_.btnWidth));
    // Centres the 20 high button on the title: with a title 17 high the middle is 7 + 8 = 15, so
    // the button starts at 5 and ends at 25, and the warning starts at 30.
    const int buttonTop = 7 + title.height() / 2 - 10;
    // QRect::right() is one less than left plus width, hence the + 1 before the gap of 10.
    actBtn_->setGeometry(titleLabel_->geometry().right() + 1 + 10, buttonTop, buttonWidth, 20);
    const int alertHeight = static_cast<int>(std::ceil(alertHeight_));
    // The width is held at 0 or more because a row narrower than 25 would give a negative one.
    alertView_->setGeometry(15, buttonTop + 20 + 5, std::max(0, width() - 15 - 10), alertHeight);
}
