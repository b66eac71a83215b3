#include "zumZip/zipLibrary.h"

#include <dlfcn.h>

#include <optional>

namespace zumZip::detail {
namespace {

constexpr const char* kZipSoname = "libzip.so.4";

template <typename Function>
bool Resolve(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

std::optional<ZipLibrary> Open() {
    void* handle = dlopen(kZipSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return std::nullopt;
    ZipLibrary lib{};
    if (!Resolve(handle, "zip_error_init", lib.errorInit) ||
        !Resolve(handle, "zip_error_fini", lib.errorFini) ||
        !Resolve(handle, "zip_error_strerror", lib.errorStrerror) ||
        !Resolve(handle, "zip_source_buffer_create", lib.sourceBufferCreate) ||
        !Resolve(handle, "zip_source_free", lib.sourceFree) ||
        !Resolve(handle, "zip_open_from_source", lib.openFromSource) ||
        !Resolve(handle, "zip_discard", lib.discard) ||
        !Resolve(handle, "zip_get_error", lib.getError) ||
        !Resolve(handle, "zip_get_num_entries", lib.getNumEntries) ||
        !Resolve(handle, "zip_stat_init", lib.statInit) ||
        !Resolve(handle, "zip_stat_index", lib.statIndex) ||
        !Resolve(handle, "zip_get_name", lib.getName) ||
        !Resolve(handle, "zip_file_get_external_attributes", lib.fileGetExternalAttributes) ||
        !Resolve(handle, "zip_fopen_index", lib.fopenIndex) ||
        !Resolve(handle, "zip_fread", lib.fread) || !Resolve(handle, "zip_fclose", lib.fclose) ||
        !Resolve(handle, "zip_file_get_error", lib.fileGetError)) {
        dlclose(handle);
        return std::nullopt;
    }
    return lib;
}

}  // namespace

const ZipLibrary* OpenZipLibrary() {
    static const std::optional<ZipLibrary> library = Open();
    return library ? &*library : nullptr;
}

}  // namespace zumZip::detail
