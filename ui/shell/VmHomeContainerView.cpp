/*
 * Hosts the current screen in a scroll area that fills the widget, and holds the registered
 * container that the free functions reach. showView replaces the old screen, sizes the new one
 * from its content and moves keyboard focus along. showStartScreen passes a newly made screen
 * through it, and does nothing while no container is registered.
 */
#include "shell/VmHomeContainerView.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include "kit/VmColor.h"
#include "kit/VmKeyboardAccess.h"
#include "popups/VmPopupShow.h"
#include "shell/VmScreens.h"

namespace {

// Set once by the home view, main thread only.
QPointer<VmHomeContainerView>& registeredContainer() {
    // The QPointer turns null when the container is destroyed, so homeContainer() then returns
    // null.
    static QPointer<VmHomeContainerView> container;
    return container;
}

// A view whose height depends on its width is asked for it at 540; an answer of 0 or less falls
// through to the size hint. The minimum height wins when larger: 420 with a minimum of 500 gives
// 500.
int contentHeight(QWidget* view) {
    if (view->hasHeightForWidth()) {
        const int height = view->heightForWidth(VmHomeContainerView::kScreenWidth);
        if (height > 0) return std::max(height, view->minimumHeight());
    }
    return std::max(view->sizeHint().height(), view->minimumHeight());
}

}  // namespace

VmHomeContainerView::VmHomeContainerView(QWidget* parent)
    : QWidget(parent), scrollView_(new QScrollArea(this)) {
    setObjectName(QStringLiteral("VmHomeContainerView"));
    scrollView_->setObjectName(QStringLiteral("scrollView"));
    // Not a control: the keyboard reaches the screen's controls, which scroll into view.
    scrollView_->setFocusPolicy(Qt::NoFocus);
    scrollView_->setFrameShape(QFrame::NoFrame);
    // Keeps the size showView gives the screen; otherwise the scroll area could stretch it to the
    // viewport.
    scrollView_->setWidgetResizable(false);
    scrollView_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette colors = scrollView_->palette();
    colors.setColor(QPalette::Window, colorWithHexColorString("1A1A1A"));
    scrollView_->setPalette(colors);
    scrollView_->setAutoFillBackground(true);
    scrollView_->viewport()->setPalette(colors);
    scrollView_->viewport()->setAutoFillBackground(true);
    // A thin dark bar that only shows for screens taller than the window.
    scrollView_->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: #1A1A1A; width: 8px; margin: 0; }"
        "QScrollBar::handle:vertical { background: #38373A; border-radius: 4px; "
        "min-height: 32px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
}

void VmHomeContainerView::showView(QWidget* view) {
    // A keyboard user whose focus was on the old screen (or nowhere) goes on in the new one.
    QWidget* focused = QApplication::focusWidget();
    // Worked out before the old screen is hidden, since hiding it can move the focus.
    const bool focusFollows =
        isKeyboardNavigating() && (!focused || focused->isWindow() || isAncestorOf(focused));
    // Taken out first because setWidget would delete the old screen at once, perhaps while one of
    // its own button handlers is still running.
    if (QWidget* old = scrollView_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    shownView_ = view;
    if (!view) return;
    view->resize(kScreenWidth, contentHeight(view));
    scrollView_->setWidget(view);
    scrollView_->verticalScrollBar()->setValue(0);
    // A widget put into a visible scroll area stays hidden until it is shown.
    view->show();
    const QList<QWidget*> stops = vm_keyboardStops(view);
    if (focusFollows && !stops.isEmpty()) stops.first()->setFocus(Qt::TabFocusReason);
}

void VmHomeContainerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scrollView_->setGeometry(rect());
}

VmHomeContainerView* homeContainer() {
    return registeredContainer();
}

void setHomeContainer(VmHomeContainerView* container) {
    registeredContainer() = container;
}

void showStartScreen() {
    if (VmHomeContainerView* container = homeContainer())
        container->showView(screenMakers().startScreen());
}

void showAlertSheet(const QString& message) {
    showAlertSheetPopup(message);
}
