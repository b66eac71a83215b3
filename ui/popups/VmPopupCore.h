// The core operations the panels call, reached through hooks that the program fills from
// the bridge at start (tests and the gallery fill them with fixtures). Main thread only.
#pragma once

#include <QString>
#include <functional>

struct VmPopupCoreCalls {
    // Server key text and new name in; the core's message out, empty on success.
    std::function<QString(const QString& managerKey, const QString& newName)> RenameNode;
    // The download page named in the share text.
    std::function<QString()> GetDownloadUrl;
    // The page the licences panel shows.
    std::function<QString()> GetServerLicensesWebsiteUrl;
};

void setPopupCoreCalls(VmPopupCoreCalls calls);
const VmPopupCoreCalls& popupCoreCalls();

// The calls themselves; an unset hook gives an empty text, except RenameNode, which must not
// look like a success and answers with a message.
namespace popupCore {
QString RenameNode(const QString& managerKey, const QString& newName);
QString GetDownloadUrl();
QString GetServerLicensesWebsiteUrl();
}  // namespace popupCore
