/*
 * Keeps one set of hooks in a function-local static, created on first use, and sends the popupCore
 * calls through it. The hooks have to be set before a panel needs them.
 */
#include "popups/VmPopupCore.h"

namespace {

VmPopupCoreCalls& calls() {
    static VmPopupCoreCalls hooks;
    return hooks;
}

}  // namespace

void setPopupCoreCalls(VmPopupCoreCalls hooks) {
    // Replaces the whole set: a hook left empty in the new one becomes unset.
    calls() = std::move(hooks);
}

const VmPopupCoreCalls& popupCoreCalls() {
    return calls();
}

namespace popupCore {

QString RenameNode(const QString& managerKey, const QString& newName) {
    if (!calls().RenameNode) return QStringLiteral("Rename is not available.");
    return calls().RenameNode(managerKey, newName);
}

QString GetDownloadUrl() {
    return calls().GetDownloadUrl ? calls().GetDownloadUrl() : QString();
}

QString GetServerLicensesWebsiteUrl() {
    return calls().GetServerLicensesWebsiteUrl ? calls().GetServerLicensesWebsiteUrl() : QString();
}

}  // namespace popupCore
