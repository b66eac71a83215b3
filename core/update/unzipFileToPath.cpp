/*
 * Reads and unpacks a zip archive inside PanicToError, so that a failing Must call becomes a log
 * entry and an empty result and does not reach the caller.
 */
#include "update/update.h"

#include "zumFile/zumFile.h"
#include "zumLog/zumLog.h"
#include "zumZip/zumZip.h"

namespace update {

std::string UnzipFileToPath(const std::string& zipPath, const std::string& destDir) {
    std::string top;
    zumErr::Err err = zumErr::PanicToError([&] {
        top = zumFile::CleanPath(
            zumZip::MustZipUnarchiveToDir(zumFile::MustReadFile(zipPath), destDir));
    });
    if (err) {
        zumLog::Log("[UnzipFileToPath]", zipPath, destDir, *err);
        return "";
    }
    return top;
}

}  // namespace update
