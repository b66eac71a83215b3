// Replaces an installed application bundle so that a failure leaves the old one usable.
// Qt-free: plain folders and renames.
#pragma once

#include <string>

#include "zumErr/zumErr.h"

namespace bundleInstall {

// Copies the bundle folder (folders and regular files, with their permission bits) to a new
// hidden sibling of `target`, then exchanges the two names in one step and removes the old
// bundle: a process killed at any moment leaves the old bundle or the new one at `target`,
// whole. (A file system that cannot exchange names gets two renames, with a moment between
// them when `target` is missing.) A failed copy or rename removes the partial copy and leaves
// the old bundle at `target`; what killed installs left beside it goes once a later install
// succeeds. The target's folder is made when missing.
zumErr::Err InstallBundleAtomically(const std::string& sourceBundle, const std::string& target);

}  // namespace bundleInstall
