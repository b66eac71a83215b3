/*
 * Opens libsecret at run time and fills a table of function pointers, all or nothing: one missing
 * symbol means no table. The outcome is kept for the whole process, so a failed first attempt is
 * not repeated.
 */
#include "zumOcKeychain/secretLibrary.h"

#include <dlfcn.h>

#include <optional>

namespace zumOcKeychain::detail {
namespace {

constexpr const char* kSecretSoname = "libsecret-1.so.0";

// Function is deduced from the table's field, so the pointer gets the type declared in the
// library's header. Nothing checks that name and field belong together; a new entry must pair them
// by hand.
template <typename Function>
bool Resolve(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

std::optional<SecretLibrary> Open() {
    // Never closed: GLib's type system cannot be unloaded.
    void* handle = dlopen(kSecretSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return std::nullopt;
    SecretLibrary lib{};
    if (!Resolve(handle, "secret_attributes_build", lib.attributesBuild) ||
        !Resolve(handle, "secret_password_lookupv_binary_sync", lib.passwordLookupBinary) ||
        !Resolve(handle, "secret_password_storev_binary_sync", lib.passwordStoreBinary) ||
        !Resolve(handle, "secret_value_new", lib.valueNew) ||
        !Resolve(handle, "secret_value_get", lib.valueGet) ||
        !Resolve(handle, "secret_value_unref", lib.valueUnref) ||
        !Resolve(handle, "g_hash_table_unref", lib.hashTableUnref) ||
        !Resolve(handle, "g_error_free", lib.errorFree) ||
        !Resolve(handle, "g_cancellable_new", lib.cancellableNew) ||
        !Resolve(handle, "g_cancellable_cancel", lib.cancellableCancel) ||
        !Resolve(handle, "g_cancellable_is_cancelled", lib.cancellableIsCancelled) ||
        !Resolve(handle, "g_object_unref", lib.objectUnref)) {
        return std::nullopt;
    }
    return lib;
}

}  // namespace

const SecretLibrary* OpenSecretLibrary() {
    static const std::optional<SecretLibrary> library = Open();
    // Points into the static, so callers may keep the pointer and must not free it.
    return library ? &*library : nullptr;
}

}  // namespace zumOcKeychain::detail
