/*
 * Keeps the selection in the label's text alone; there is no index beside it. The cover button
 * takes the clicks and opens the list, and a pick there updates the label, the accessible name and
 * then the listeners. Setting the label's text from elsewhere changes the selection without a
 * signal and leaves the accessible name behind.
 */
#include "popups/VmToggleBtnView.h"

#include <QLabel>
#include <QPainter>

#include "kit/VmButtons.h"
#include "kit/VmColor.h"
#include "kit/VmFont.h"
#include "kit/VmImage.h"
#include "kit/VmKeyboardAccess.h"
#include "kit/VmLabels.h"
#include "kit/VmShared.h"
#include "popups/PopView.h"
#include "popups/VmListPopup.h"

// value(0) gives an empty string for an empty list, so the control then starts with no choice
// shown.
VmToggleBtnView::VmToggleBtnView(const QStringList& contents, QWidget* parent)
    : QWidget(parent),
      contents_(contents),
      contentLabel_(fieldWithValue(contents.value(0), thinFontWithSize(12), defaultGrayColor(),
                                   QColor(), Qt::AlignCenter, this)),
      pullImageView_(new VmImageView(QStringLiteral("icon_done_pullDown"), this)),
      coverBtn_(coverBtn(this)) {
    contentLabel_->setObjectName(QStringLiteral("contentLabel"));
    contentLabel_->setTextInteractionFlags(Qt::NoTextInteraction);
    pullImageView_->setObjectName(QStringLiteral("pullImageView"));
    vm_setAccessible(coverBtn_, QString(), QAccessible::ComboBox);
    nameForScreenReaders();
    connect(coverBtn_, &QAbstractButton::clicked, this, &VmToggleBtnView::openList);
}

void VmToggleBtnView::setAccessibleTitle(const QString& title) {
    accessibleTitle_ = title;
    nameForScreenReaders();
}

void VmToggleBtnView::nameForScreenReaders() {
    const QString choice = selectedString();
    coverBtn_->setAccessibleName(accessibleTitle_.isEmpty()
                                     ? choice
                                     : QStringLiteral("%1: %2").arg(accessibleTitle_, choice));
}

QString VmToggleBtnView::selectedString() const {
    return contentLabel_->text();
}

void VmToggleBtnView::openList() {
    // mapTo needs the host to be an ancestor of this widget; without a main content view its own
    // window serves.
    QWidget* host = mainContentView();
    if (!host) host = window();
    const QPoint point = mapTo(host, QPoint(0, height())) + QPoint(0, 5);
    showListPopup(host, point, contents_, [this](QAbstractButton* item, VmFlipPopView* popup) {
        // The label changes before the signal, so a slot calling selectedString() gets the new
        // item. Picking the current item again emits too.
        contentLabel_->setText(item->text());
        nameForScreenReaders();
        popup->removeSelf();
        emit selectionChanged(item->text());
    });
}

void VmToggleBtnView::paintEvent(QPaintEvent*) {
    // Clear inside, a thin purple outline with round ends.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(defaultPurpleColor());
    pen.setWidthF(0.5);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on its path, so an inset of half its 0.5 width keeps the whole stroke
    // inside the widget.
    const QRectF outline = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.drawRoundedRect(outline, 11, 11);
}

void VmToggleBtnView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int arrowLeft = width() - 8 - 14;
    pullImageView_->setGeometry(arrowLeft, (height() - 14) / 2, 14, 14);
    // At a width of 120 the arrow starts at 98 and the label gets 89. At 20 the result would be
    // -11, hence the floor of 0.
    contentLabel_->setGeometry(8, 0, std::max(0, arrowLeft - 1 - 8), height());
    // Keeps the button above the label and arrow, so that clicks on them reach it.
    coverBtn_->raise();
}
