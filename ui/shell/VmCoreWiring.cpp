/*
 * Joins the window layer's tables of callbacks to the vmBridge functions, converting text between
 * QString and UTF-8 std::string on the way. The lambdas capture nothing and reach the bridge only
 * when they are invoked, not while the tables are filled.
 */
#include "shell/VmCoreWiring.h"

#include "VelmoraBridge.h"
#include "kit/VmKeyboardAccess.h"
#include "kit/VmShared.h"
#include "menu/MenuScreens.h"
#include "menu/VmNodeBackup.h"
#include "node/NodeScreens.h"
#include "onboarding/OnboardingScreens.h"
#include "popups/VmPopupCore.h"
#include "shell/VmShellCore.h"

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}
std::string toUtf8(const QString& text) {
    return text.toStdString();
}

void wireCoreCalls() {
    setShellCoreCalls(VmShellCoreCalls{
        .CreatDb = [] { vmBridge::CreatDb(); },
        .hasSelectedNode = [] { return vmBridge::GetSelectedNode().has_value(); },
        .SetDiskAlertHandler =
            [](void (*handler)(const char*)) { vmBridge::SetDiskAlertHandler(handler); },
        .nodeStoreVersion = [] { return vmBridge::GetNodeStoreVersion(); },
    });
    setPopupCoreCalls(VmPopupCoreCalls{
        .RenameNode =
            [](const QString& managerKey, const QString& newName) {
                // The bridge's text answer is passed back as it came, so judging the outcome is
                // left to the caller.
                return fromUtf8(vmBridge::RenameNode(toUtf8(managerKey), toUtf8(newName)));
            },
        .GetDownloadUrl = [] { return fromUtf8(vmBridge::GetDownloadUrl()); },
        .GetServerLicensesWebsiteUrl =
            [] { return fromUtf8(vmBridge::GetServerLicensesWebsiteUrl()); },
    });
    // The side menu's version label joins the version and this commit id.
    setCommitIdSource([] { return fromUtf8(vmBridge::GetCommidId()); });
}

}  // namespace

void wireWindowLayer() {
    installKeyboardAccess();
    wireCoreCalls();
    registerOnboardingScreens();
    registerMenuView();
    registerNodeScreens();
    // Has to come before the menu bar is made: createAppMenu takes the items registered by then.
    registerNodeBackupMenuItems();
}

// Works before wireWindowLayer has run, because both lambdas go straight to the bridge instead of
// through shellCoreCalls().
VmStoreOpening::Core storeOpeningCore() {
    return {.open = [] { vmBridge::CreatDb(); },
            .setAlertHandler =
                [](void (*handler)(const char*)) { vmBridge::SetDiskAlertHandler(handler); }};
}
