/*
 * Creates panels and puts them on a view, through showOn, which fixes the outside-click rule
 * before showing and deletes the panel when there is no view. A function that returns a panel
 * returns null when nothing was shown, so callers must test the result. What Confirm does is
 * stored in the panel's callback and runs after the show function has returned.
 */
#include "popups/VmPopupShow.h"

#include "kit/VmShared.h"
#include "popups/VmHUDView.h"
#include "popups/VmInputingErrorView.h"
#include "popups/VmLicensesView.h"
#include "popups/VmMessagePanels.h"
#include "popups/VmNoticePopView.h"
#include "popups/VmPopupCore.h"
#include "popups/VmRenamePopupView.h"
#include "popups/VmShareView.h"
#include "sharedTexts.h"

namespace {

// Takes over the new panel: it is either shown or deleted, so the pointer passed in must not be
// used after a null result.
template <typename Panel>
Panel* showOn(Panel* panel, QWidget* view, bool closesOnOutsideClick) {
    panel->setAutoRemoveEnable(closesOnOutsideClick);
    if (!view) {
        // Nothing to show it on (no main window yet).
        delete panel;
        return nullptr;
    }
    panel->showPopViewOn(view);
    return panel;
}

// Confirm closes the panel, then runs the action.
VmNoticePopView* showNotice(const QString& title, const QString& content,
                            std::function<void()> action, bool closesOnOutsideClick) {
    auto* panel =
        VmNoticePopView::noticeWithTitleLabel(title, content, [action](VmNoticePopView* popup) {
            popup->removeSelf();
            if (action) action();
        });
    return showOn(panel, mainContentView(), closesOnOutsideClick);
}

}  // namespace

VmNoticePopView* showNoticePopup(const QString& title, const QString& content,
                                 std::function<void()> action) {
    return showNotice(title, content, std::move(action), true);
}

VmNoticePopView* showDecisionPopup(const QString& title, const QString& content,
                                   std::function<void()> action) {
    return showNotice(title, content, std::move(action), false);
}

VmRenamePopupView* showRenamePopup(const QString& managerKey, const QString& nodeName,
                                   std::function<void(const QString& newName)> completion) {
    auto* panel = new VmRenamePopupView(nodeName);
    // The key and the completion are captured by value, because Confirm comes after this function
    // has returned. The field is read again on each Confirm.
    panel->confirmBlock = [managerKey, completion](VmInputingErrorView* input,
                                                   VmRenamePopupView* popup) {
        const QString newName = input->fieldContent();
        const QString answer = popupCore::RenameNode(managerKey, newName);
        // Empty means renamed. Any other answer, including the one for an unset hook, goes under
        // the field and leaves the panel open for another try.
        if (!answer.isEmpty()) {
            input->showError(answer);
            return;
        }
        showTip(QString::fromUtf8(vmTexts::kRenamed));
        popup->removeSelf();
        if (completion) completion(newName);
    };
    return showOn(panel, mainContentView(), false);
}

VmShareView* showSharePopup(const QString& key) {
    return showOn(new VmShareView(key), mainContentView(), false);
}

VmNetWorkView* showNetworkErrorPopup(QWidget* view) {
    // Null comes back only when no view was given and there is no main content view either.
    return showOn(new VmNetWorkView(), view ? view : mainContentView(), false);
}

VmUpdateFail* showUpdateFailPopup(QWidget* view) {
    // There is no fallback here: a null view means no panel and a null result.
    return showOn(new VmUpdateFail(), view, false);
}

VmAlertSheetView* showAlertSheetPopup(const QString& message) {
    return showOn(new VmAlertSheetView(message), mainContentView(), false);
}

VmLicensesView* showLicensesPopup() {
    QWidget* view = mainContentView();
    // Without a view the web engine is not worth starting.
    return view ? showOn(new VmLicensesView(), view, false) : nullptr;
}

void showHud() {
    // Without a main content view the call does nothing.
    if (QWidget* view = mainContentView()) VmHUDView::showHUDViewOn(view);
}

void hideHud() {
    VmHUDView::hideHUD();
}
