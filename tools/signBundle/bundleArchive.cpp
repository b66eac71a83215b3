/*
 * Packs a folder tree into a ZIP in two passes. The first walks the disk and collects folders and
 * regular files as Entry records, throwing on anything else; the second hands the sorted entries
 * to libzip, which reads file contents only in zip_close(). The files must therefore stay in place
 * and unchanged until MustZipBundle returns. Once the archive is open, failures go through
 * discard, which releases it before throwing.
 */
#include "bundleArchive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "zumErr/zumErr.h"

namespace fs = std::filesystem;

namespace signBundle {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw zumErr::Error("[velmora-sign-bundle] " + what);
}

struct Entry {
    std::string name;  // inside the archive; folders end with "/"
    std::string path;  // on disk, empty for folders
    mode_t mode;
};

std::vector<Entry> MustListBundle(const std::string& bundleDir, const std::string& topName) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(bundleDir, ec))) Fail("not a folder: " + bundleDir);
    // The walk does not yield bundleDir itself, so the top folder is added by hand with a fixed
    // mode; as a prefix of every other name it sorts first.
    std::vector<Entry> entries{{topName + "/", "", 0755}};
    for (fs::recursive_directory_iterator it(bundleDir, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string relative = it->path().lexically_relative(bundleDir).generic_string();
        struct stat st {};
        // lstat() does not follow links, so a symbolic link reaches the refusing branch instead of
        // passing as its target.
        if (::lstat(it->path().c_str(), &st) != 0) Fail("cannot read " + it->path().string());
        const mode_t mode = st.st_mode & 07777;
        if (S_ISDIR(st.st_mode)) {
            entries.push_back({topName + "/" + relative + "/", "", mode});
        } else if (S_ISREG(st.st_mode)) {
            entries.push_back({topName + "/" + relative, it->path().string(), mode});
        } else {
            Fail("not a regular file: " + relative);
        }
    }
    // An iterator error ends the loop just as reaching the end does; only ec tells a partial list
    // from a full one.
    if (ec) Fail("cannot list " + bundleDir + ": " + ec.message());
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

}  // namespace

void MustZipBundle(const std::string& bundleDir, const std::string& topName,
                   const std::string& zipPath) {
    const std::vector<Entry> entries = MustListBundle(bundleDir, topName);
    int error = 0;
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) Fail("cannot create " + zipPath);
    auto discard = [&](const std::string& what) {
        // The text belongs to the archive, so it is copied before zip_discard() frees both.
        const std::string reason = zip_strerror(archive);
        zip_discard(archive);
        Fail(what + ": " + reason);
    };
    for (const Entry& entry : entries) {
        zip_int64_t index;
        if (entry.path.empty()) {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* source = zip_source_file(archive, entry.path.c_str(), 0, -1);
            if (!source) discard("cannot read " + entry.path);
            index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            // libzip takes over the source only when zip_file_add() succeeds.
            if (index < 0) zip_source_free(source);
        }
        // The upper 16 bits hold the Unix mode with its file type: a file of mode 0644 gives
        // 0100644, which is 0x81A4, stored as 0x81A40000.
        const zip_uint32_t kind = entry.path.empty() ? S_IFDIR : S_IFREG;
        if (index < 0 ||
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             (kind | entry.mode) << 16) != 0)
            discard("cannot add " + entry.name);
    }
    // Files are read and compressed here.
    if (zip_close(archive) != 0) discard("cannot write " + zipPath);
}

}  // namespace signBundle
