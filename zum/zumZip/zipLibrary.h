// libzip, opened on the first archive unpacked instead of at launch: linked, it and libbz2 were
// loaded and bound at every start of the window and the core, for the update archive that is
// unpacked only when an update is installed.
#pragma once

#include <zip.h>

namespace zumZip::detail {

struct ZipLibrary {
    decltype(&zip_error_init) errorInit;
    decltype(&zip_error_fini) errorFini;
    decltype(&zip_error_strerror) errorStrerror;
    decltype(&zip_source_buffer_create) sourceBufferCreate;
    decltype(&zip_source_free) sourceFree;
    decltype(&zip_open_from_source) openFromSource;
    decltype(&zip_discard) discard;
    decltype(&zip_get_error) getError;
    decltype(&zip_get_num_entries) getNumEntries;
    decltype(&zip_stat_init) statInit;
    decltype(&zip_stat_index) statIndex;
    decltype(&zip_get_name) getName;
    decltype(&zip_file_get_external_attributes) fileGetExternalAttributes;
    decltype(&zip_fopen_index) fopenIndex;
    decltype(&zip_fread) fread;
    decltype(&zip_fclose) fclose;
    decltype(&zip_file_get_error) fileGetError;
};

// The library, opened once per process (and kept); null when it or one of its functions cannot
// be found.
const ZipLibrary* OpenZipLibrary();

}  // namespace zumZip::detail
