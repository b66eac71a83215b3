// Replaces an installed application bundle so that a failure leaves the old one usable.
// Qt-free: plain folders and renames.
#pragma once

#include <string>

#include "zumErr/zumErr.h"

namespace bundleInstall {

// Copies the bundle folder (folders and regular files, with their permission bits) to a new
// hidden sibling of `target`, then swaps it in: the old bundle is renamed away, the new one
// renamed in, and the old one removed. A failed copy or rename removes the partial copy and
// leaves (or puts back) the old bundle at `target`. The target's folder is made when missing.
zumErr::Err InstallBundleAtomically(const std::string& sourceBundle, const std::string& target);

}  // namespace bundleInstall
