// The user's update settings, kept in k1UserDefault of the node store.
#pragma once

#include <string>

namespace velmoraPc {

// Whether the user turned the update reminder's box on (UserAutoUpdatekey is
// set and not "0"). A failed read shows the disk-storage alert.
bool ServerNeedAutoUpdate();
void ServerChangeAutoUpdate(bool on);

// Whether the version is to be offered: true unless the user chose to skip it.
// A failed read offers it.
bool NeedUpdateForVersion(const std::string& version);
// Remembers that the user chose not to install the version.
void DontUpdateForVerion(const std::string& version);

}  // namespace velmoraPc
