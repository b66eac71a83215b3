// The update archive: one top folder, the application bundle, holding the signed files.
#pragma once

#include <string>

namespace signBundle {

// The bundle's name inside the archive and in the applications folder.
inline constexpr const char* kBundleName = "Velmora Node Manager.app";

// Packs every folder and regular file below `bundleDir` into a new ZIP at `zipPath`, below the
// top folder `topName`, in sorted order with their permission bits. Throws zumErr::Error; a
// symbolic link or special file refuses the whole folder.
void MustZipBundle(const std::string& bundleDir, const std::string& topName,
                   const std::string& zipPath);

}  // namespace signBundle
