#include <sys/stat.h>
#include <zip.h>

#include <memory>
#include <vector>

#include "zumErr/zumErr.h"
#include "zumZip/zipLibrary.h"
#include "zumZip/zumZip.h"

namespace zumZip {
namespace {

using detail::ZipLibrary;

zumErr::Error ZipError(const std::string& what) {
    return zumErr::Error("[MustZipUnarchiveToFileList] " + what);
}

const ZipLibrary& Lib() {
    static const ZipLibrary* const lib = detail::OpenZipLibrary();
    if (!lib) throw ZipError("open: libzip cannot be loaded");
    return *lib;
}

zumErr::Error ZipError(const std::string& what, zip_error_t* err) {
    return ZipError(what + ": " + Lib().errorStrerror(err));
}

struct ArchiveCloser {
    void operator()(zip_t* za) const { Lib().discard(za); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* f) const { Lib().fclose(f); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

// Reads the archive in place; the bytes must outlive the returned handle.
Archive MustOpen(std::string_view bytes) {
    // libzip takes zero bytes for an empty archive; a download that came back
    // empty must fail instead of unpacking to nothing.
    if (bytes.empty()) throw ZipError("open: not a zip archive (no bytes)");
    zip_error_t err;
    Lib().errorInit(&err);
    zip_source_t* src = Lib().sourceBufferCreate(bytes.data(), bytes.size(), 0, &err);
    if (!src) {
        zumErr::Error e = ZipError("open", &err);
        Lib().errorFini(&err);
        throw e;
    }
    zip_t* za = Lib().openFromSource(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!za) {
        Lib().sourceFree(src);
        zumErr::Error e = ZipError("open", &err);
        Lib().errorFini(&err);
        throw e;
    }
    Lib().errorFini(&err);
    return Archive(za);
}

// Directories, symbolic links, devices and pipes carry their kind in the
// external attributes: the Unix mode in the high half for Unix-made archives,
// the directory bit in the low byte for DOS-family ones.
bool IsRegularFile(zip_t* za, zip_uint64_t index, const std::string& name) {
    if (!name.empty() && name.back() == '/') return false;
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    if (Lib().fileGetExternalAttributes(za, index, 0, &opsys, &attr) != 0) {
        throw ZipError("attributes of " + name, Lib().getError(za));
    }
    switch (opsys) {
        case ZIP_OPSYS_UNIX:
        case ZIP_OPSYS_OS_X: {
            mode_t type = (attr >> 16) & S_IFMT;
            if (type != 0) return type == S_IFREG;
            return (attr & 0x10) == 0;
        }
        case ZIP_OPSYS_DOS:
        case ZIP_OPSYS_WINDOWS_NTFS:
        case ZIP_OPSYS_VFAT:
            return (attr & 0x10) == 0;
        default:
            return true;
    }
}

struct PlannedEntry {
    zip_uint64_t index;
    std::string name;
    zip_uint64_t size;
};

std::vector<PlannedEntry> MustPlan(zip_t* za) {
    zip_int64_t count = Lib().getNumEntries(za, 0);
    if (count < 0) throw ZipError("entries", Lib().getError(za));
    std::vector<PlannedEntry> plan;
    uint64_t total = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t st;
        Lib().statInit(&st);
        if (Lib().statIndex(za, i, ZIP_FL_ENC_RAW, &st) != 0) {
            throw ZipError("stat", Lib().getError(za));
        }
        const char* rawName = Lib().getName(za, i, ZIP_FL_ENC_RAW);
        if (!rawName) throw ZipError("name", Lib().getError(za));
        std::string name = rawName;
        if (!IsRegularFile(za, i, name)) continue;
        const zip_uint64_t needed =
            ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
        if ((st.valid & needed) != needed) throw ZipError("incomplete entry header: " + name);
        if (st.encryption_method != ZIP_EM_NONE) throw ZipError("encrypted entry: " + name);
        if (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE) {
            throw ZipError("unsupported compression method " + std::to_string(st.comp_method) +
                           ": " + name);
        }
        if (st.size > kMaxTotalUnpackedSize - total) {
            throw ZipError("archive unpacks to more than " + std::to_string(kMaxTotalUnpackedSize) +
                           " bytes");
        }
        total += st.size;
        plan.push_back({i, std::move(name), st.size});
    }
    return plan;
}

// libzip checks the CRC and the size once the entry is read to its end; the
// reading also stops as soon as the entry gives more than it declared.
std::string MustReadEntry(zip_t* za, const PlannedEntry& entry) {
    Entry file(Lib().fopenIndex(za, entry.index, 0));
    if (!file) throw ZipError("open " + entry.name, Lib().getError(za));
    std::string content;
    char buf[64 * 1024];
    for (;;) {
        zip_int64_t n = Lib().fread(file.get(), buf, sizeof buf);
        if (n < 0) throw ZipError("read " + entry.name, Lib().fileGetError(file.get()));
        if (n == 0) break;
        if (uint64_t(n) > entry.size - content.size()) {
            throw ZipError("entry larger than declared: " + entry.name);
        }
        content.append(buf, size_t(n));
    }
    if (content.size() != entry.size) throw ZipError("entry shorter than declared: " + entry.name);
    return content;
}

}  // namespace

std::map<std::string, std::string> MustZipUnarchiveToFileList(std::string_view archive) {
    Archive za = MustOpen(archive);
    std::map<std::string, std::string> files;
    for (const PlannedEntry& entry : MustPlan(za.get())) {
        files[entry.name] = MustReadEntry(za.get(), entry);
    }
    return files;
}

}  // namespace zumZip
