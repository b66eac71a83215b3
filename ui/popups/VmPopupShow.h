// The small functions the screens call to show a panel or the busy overlay. Each makes the
// panel, sets it up and shows it; all run on the main thread.
#pragma once

#include <QString>
#include <functional>

class QWidget;
class VmAlertSheetView;
class VmLicensesView;
class VmNetWorkView;
class VmNoticePopView;
class VmRenamePopupView;
class VmShareView;
class VmUpdateFail;

// Confirm closes the panel, then runs the action; a click outside closes it like Cancel.
VmNoticePopView* showNoticePopup(const QString& title, const QString& content,
                                 std::function<void()> action);
// A notice that asks for a decision: only its buttons close it (Escape = Cancel); a click
// outside it changes nothing.
VmNoticePopView* showDecisionPopup(const QString& title, const QString& content,
                                   std::function<void()> action);
// Renames the node with the server key on Confirm: on success shows "Rename successfully",
// closes and calls the completion with the new name; otherwise shows the core's message under
// the field and stays open.
VmRenamePopupView* showRenamePopup(const QString& managerKey, const QString& nodeName,
                                   std::function<void(const QString& newName)> completion);
VmShareView* showSharePopup(const QString& key);
// On the view, or on the main content view when none is given.
VmNetWorkView* showNetworkErrorPopup(QWidget* view = nullptr);
VmUpdateFail* showUpdateFailPopup(QWidget* view);
// The alert sheet on the main content view; only its "YES" closes it.
VmAlertSheetView* showAlertSheetPopup(const QString& message);
// The licences panel on the main content view.
VmLicensesView* showLicensesPopup();
// The shared busy overlay on the main content view.
void showHud();
void hideHud();
