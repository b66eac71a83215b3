#include <vector>

#include "zumErr/zumErr.h"
#include "zumFile/zumFile.h"
#include "zumZip/zumZip.h"

namespace zumZip {
namespace {

zumErr::Error DirError(const std::string& what) {
    return zumErr::Error("[MustZipUnarchiveToDir] " + what);
}

// The entry's path below the unpack folder, cleaned; raises for a name that is
// absolute or that would land outside the folder (or on the folder itself).
std::string MustRelativeEntryPath(const std::string& name) {
    if (name.empty()) throw DirError("empty entry name");
    if (name.front() == '/') throw DirError("absolute entry name: " + name);
    std::string clean = zumFile::CleanPath(name);
    if (clean == "." || clean == ".." || clean.rfind("../", 0) == 0) {
        throw DirError("entry name leaves the folder: " + name);
    }
    return clean;
}

}  // namespace

std::string MustZipUnarchiveToDir(std::string_view archive, const std::string& dir) {
    // An empty folder would turn into "/" below and unpack over the root.
    if (dir.empty()) throw DirError("dir==\"\"");
    std::map<std::string, std::string> files = MustZipUnarchiveToFileList(archive);

    std::string base = dir;
    if (base.back() == '/') base.pop_back();
    base.push_back('/');

    // Every name is checked before the first file is written, so a refused
    // archive leaves nothing behind.
    std::vector<std::pair<std::string, const std::string*>> writes;
    writes.reserve(files.size());
    for (const auto& [name, content] : files) {
        writes.emplace_back(MustRelativeEntryPath(name), &content);
    }

    std::string topFolder;
    for (const auto& [relative, content] : writes) {
        zumFile::MustWriteFileWithMkdir(base + relative, *content);
        size_t slash = relative.find('/');
        if (topFolder.empty() && slash != std::string::npos) topFolder = relative.substr(0, slash);
    }
    return topFolder.empty() ? dir : base + topFolder;
}

}  // namespace zumZip
