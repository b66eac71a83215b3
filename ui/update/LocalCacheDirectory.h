// Folders in the user's cache folder where update downloads are kept.
#pragma once

#include <QString>

namespace LocalCacheDirectory {

// $XDG_CACHE_HOME (when absolute), else $HOME/.cache, then "/" and the identifier; the folder
// is not created. Empty when no cache folder can be named or the identifier is not one name.
QString cachePathForBundleIdentifier(const QString& bundleIdentifier);
// Deletes every direct entry of the folder last modified an hour or more ago; entries whose
// times cannot be read stay, and nothing below the first level is visited.
void removeOldItemsInDirectory(const QString& path);
// Creates the folder with its missing parents and a new unique folder in it, named from nine
// random characters; its path, or empty on failure.
QString createUniqueDirectoryInDirectory(const QString& path);

}  // namespace LocalCacheDirectory
