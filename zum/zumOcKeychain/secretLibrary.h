// libsecret, opened on the first keychain call instead of at launch: linked, it and what it
// brings (GIO, GObject, libmount, libblkid, SELinux, ...) were loaded and bound before every
// start's first frame, for a device identifier that is read once, after it.
#pragma once

#include <libsecret/secret.h>

namespace zumOcKeychain::detail {

struct SecretLibrary {
    decltype(&secret_attributes_build) attributesBuild;
    decltype(&secret_password_lookupv_binary_sync) passwordLookupBinary;
    decltype(&secret_password_storev_binary_sync) passwordStoreBinary;
    decltype(&secret_value_new) valueNew;
    decltype(&secret_value_get) valueGet;
    decltype(&secret_value_unref) valueUnref;
    // GLib's own, found through libsecret's dependencies.
    decltype(&g_hash_table_unref) hashTableUnref;
    decltype(&g_error_free) errorFree;
    decltype(&g_cancellable_new) cancellableNew;
    decltype(&g_cancellable_cancel) cancellableCancel;
    decltype(&g_cancellable_is_cancelled) cancellableIsCancelled;
    decltype(&g_object_unref) objectUnref;
};

// The library, opened once per process; null when it or one of its functions cannot be found.
const SecretLibrary* OpenSecretLibrary();

}  // namespace zumOcKeychain::detail
